// The module's fixed texts and the ids of its string table (contrast.rc).
#pragma once

constexpr unsigned kTextClassName = 1;    // "Contrast"
constexpr unsigned kTextCategory = 2;     // "Image Filter"
constexpr unsigned kTextDescription = 3;  // "Image Contrast Filter"

// The About box's third line repeats kCopyrightText; contrast.rc holds it literally.
inline constexpr char kAuthorText[] = "Plugin Developers";
inline constexpr char kCopyrightText[] = "(C) 2026 Plugin Developers";

// Resource ids of the dialogs and their controls.
constexpr int kAboutDialogId = 101;
constexpr int kSetupDialogId = 102;
constexpr int kAbsoluteRadioId = 1002;
constexpr int kDerivedRadioId = 1003;
constexpr int kContrastEditId = 1023;
constexpr int kBrightnessEditId = 1024;
constexpr int kContrastSpinnerId = 1049;
constexpr int kBrightnessSpinnerId = 1050;
