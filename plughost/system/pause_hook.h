// For tests and scripts: PLUGHOST_PAUSE_AT names a moment and
// PLUGHOST_PAUSE_FILE a file. At that moment plughost makes the file and
// waits until it is removed (or, in a filter pass, until Ctrl-C arrives), so
// that a test can interrupt or end plughost exactly there. The moments:
// "load", as the reader module writes the first row of its storage, inside
// its LoadDocument; "filter", as the filter reports the middle row of its
// pass; "write", when half the rows of a PNG are written; "place", in the
// middle of putting a finished output in place, where nothing from outside
// ends plughost (on Linux once it is linked under its temporary name, on
// Windows once its mark for deletion is cleared).
#pragma once

constexpr const char* kPauseAtVariable = "PLUGHOST_PAUSE_AT";
constexpr const char* kPauseFileVariable = "PLUGHOST_PAUSE_FILE";

// True when PLUGHOST_PAUSE_AT names `moment` and PLUGHOST_PAUSE_FILE is set.
bool PauseWanted(const char* moment);
// Makes the file and waits, until it is gone or `stop` (when given) answers
// true. Throws nothing: it runs inside the modules' calls too.
void PauseHere(bool (*stop)() = nullptr) noexcept;
