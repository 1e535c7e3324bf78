// The headless dialog manager: a modal dialog gets WM_INITDIALOG, then what
// the user does as WM_COMMAND (and WM_CLOSE), then WM_DESTROY, and
// DialogBoxParamA answers what EndDialog was given. The user is played by a
// driver that runs inside the modal loop.
#include <functional>
#include <string>
#include <vector>

#include "test_module_fixture.h"

namespace {

// Each test fills a Session and shows template 200 with RecordingProc as the dialog procedure and
// Drive as the modal driver, usually through Run. The Session's address travels two ways: as the
// init parameter, from which WM_INITDIALOG sets the global current, and as the driver's context,
// through which Drive finds the user callback. RecordingProc appends the messages it handles to
// events, and the tests compare that list and the dialog's result once the modal loop has
// returned. TearDown then checks that the count of live windows is back where SetUp found it.
constexpr int kTestDialog = 200;  // test_module.rc
constexpr int kRadioA = 1002, kRadioB = 1003, kRadioC = 1004, kRadioOther = 1005;
// A control of the template that is no button, for the clicks that must be refused.
constexpr int kSpinner = 1049;

struct Event {
  UINT message;
  int id;       // WM_COMMAND: low word of wParam; WM_INITDIALOG: the control given the focus
  int code;     // WM_COMMAND: high word of wParam
  int control;  // WM_COMMAND: id of the control in lParam (0 for none)
  // EXPECT_EQ on two event vectors needs this. All four fields count, so a wrong notification code
  // or sender fails just as a wrong id does.
  bool operator==(const Event& o) const {
    return message == o.message && id == o.id && code == o.code && control == o.control;
  }
};

// Readable text for a failed comparison: Command(IDOK, IDOK) comes out as "{273 1 0 1} ", 273
// being WM_COMMAND.
std::string Describe(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events)
    out += "{" + std::to_string(e.message) + " " + std::to_string(e.id) + " " +
           std::to_string(e.code) + " " + std::to_string(e.control) + "} ";
  return out;
}

const Event kInit{WM_INITDIALOG, IDOK, 0, 0};  // the first tab stop is the OK button
const Event kDestroy{WM_DESTROY, 0, 0, 0};
const Event kClose{WM_CLOSE, 0, 0, 0};
// The control is the sender's id. Escape and the close box are expected to name the Cancel button
// there too, as if it had been clicked.
Event Command(int id, int control) { return Event{WM_COMMAND, id, BN_CLICKED, control}; }

// One run of the dialog: how its procedure behaves, what the user does, and
// what the procedure saw.
struct Session {
  // May stay empty; the user then does nothing and the dialog is still open when Drive returns.
  std::function<void(HWND)> user;
  bool endInInit = false;     // EndDialog(9) from WM_INITDIALOG
  bool handleClose = false;   // WM_CLOSE ends with 55 and answers 1
  bool ignoreCancel = false;  // IDCANCEL does not end the dialog
  std::vector<Event> events;
  // The lParam of WM_INITDIALOG, which must be the address of this Session.
  LPARAM initParam = 0;
  // Set by Drive even when user is empty, so it tells whether the loop called the driver at all.
  bool userRan = false;
};
// Messages after WM_INITDIALOG carry no Session pointer, so the procedure finds it here. There is
// one slot, so only one recorded dialog can be open at a time.
Session* current = nullptr;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Has to precede the reference below, or the first events of a run would go to the Session of
  // the run before.
  if (message == WM_INITDIALOG) current = reinterpret_cast<Session*>(lParam);
  Session& s = *current;
  switch (message) {
    case WM_INITDIALOG:
      s.initParam = lParam;
      s.events.push_back({message, GetDlgCtrlID(reinterpret_cast<HWND>(wParam)), 0, 0});
      if (s.endInInit) EndDialog(dialog, 9);
      // TRUE lets the dialog manager set the focus to the control it proposed in wParam.
      return TRUE;
    case WM_COMMAND:
      s.events.push_back(
          {message, LOWORD(wParam), HIWORD(wParam), GetDlgCtrlID(reinterpret_cast<HWND>(lParam))});
      // 1234 and 77 differ from the button ids 1 and 2, so the result shows that EndDialog's
      // argument came through and not the id of the button.
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1234);
      if (LOWORD(wParam) == IDCANCEL && !s.ignoreCancel) EndDialog(dialog, 77);
      return TRUE;
    case WM_CLOSE:
      s.events.push_back(kClose);
      // FALSE leaves the message to the dialog manager, which is expected to turn it into an
      // IDCANCEL command. The list is then kClose, Command(IDCANCEL, IDCANCEL), and the result 77
      // instead of 55.
      if (!s.handleClose) return FALSE;
      EndDialog(dialog, 55);
      return TRUE;
    case WM_DESTROY:
      s.events.push_back(kDestroy);
      return TRUE;
    default:
      return FALSE;
  }
}

// Runs inside DialogBoxParamA. If the user callback returns with the dialog still open, the loop
// is expected to send Escape itself.
void Drive(HWND dialog, void* context) {
  Session* s = static_cast<Session*>(context);
  s->userRan = true;
  if (s->user) s->user(dialog);
}

class DialogManager : public TestModuleSuite {
 protected:
  void SetUp() override {
    TestModuleSuite::SetUp();
    host = CreateHostWindow(nullptr);
    ASSERT_NE(host, nullptr);
    // Counted with the host window already there, so TearDown must compare before it destroys the
    // host.
    windowsBefore = HeadlessLiveWindows();
  }
  void TearDown() override {
    // A test that installs the driver itself leaves it in place, with a context pointing to a
    // Session that no longer exists.
    SetModalDriver(nullptr, nullptr);
    EXPECT_EQ(HeadlessActiveDialog(), nullptr);
    EXPECT_EQ(HeadlessLiveWindows(), windowsBefore);  // the dialog and its controls are gone
    DestroyWindow(host);
  }

  // Blocks until the modal loop returns, so the driver must be installed beforehand. The session
  // is passed by address and has to outlive the call.
  INT_PTR Run(Session& session) {
    SetModalDriver(Drive, &session);
    INT_PTR result = DialogBoxParamA(Instance(), MAKEINTRESOURCEA(kTestDialog), host,
                                     RecordingProc, reinterpret_cast<LPARAM>(&session));
    SetModalDriver(nullptr, nullptr);
    EXPECT_EQ(HeadlessLastModalResult(), result);
    return result;
  }

  HWND host = nullptr;
  int windowsBefore = 0;
};

TEST_F(DialogManager, DeliversMessagesInOrderAndAnswersTheEndValue) {
  struct Case {
    const char* what;
    // Applied to a fresh Session for each case, so no flag carries over to the next one.
    std::function<void(Session&)> setUp;
    std::vector<Event> expected;
    INT_PTR result;
  };
  // The result names the path taken: 1234 for OK, 77 for IDCANCEL, 55 for a handled WM_CLOSE, 9
  // for an end in WM_INITDIALOG. It is -1 when the procedure ignores even the Escape sent by the
  // loop, since EndDialog is then never called.
  const std::vector<Case> cases = {
      {"OK button", [](Session& s) { s.user = [](HWND d) { HeadlessPressButton(d, IDOK); }; },
       {kInit, Command(IDOK, IDOK), kDestroy}, 1234},
      {"Cancel button",
       [](Session& s) { s.user = [](HWND d) { HeadlessPressButton(d, IDCANCEL); }; },
       {kInit, Command(IDCANCEL, IDCANCEL), kDestroy}, 77},
      {"Escape", [](Session& s) { s.user = [](HWND d) { HeadlessPressEscape(d); }; },
       {kInit, Command(IDCANCEL, IDCANCEL), kDestroy}, 77},
      {"close box left to the dialog manager",
       [](Session& s) { s.user = [](HWND d) { HeadlessCloseBox(d); }; },
       {kInit, kClose, Command(IDCANCEL, IDCANCEL), kDestroy}, 77},
      {"close box handled by the dialog",
       [](Session& s) {
         // The procedure now answers TRUE to WM_CLOSE, so no IDCANCEL command may follow it.
         s.handleClose = true;
         s.user = [](HWND d) { HeadlessCloseBox(d); };
       },
       {kInit, kClose, kDestroy}, 55},
      {"left open by the user: Escape follows",
       [](Session& s) { s.user = [](HWND d) { HeadlessClickRadio(d, kRadioB); }; },
       {kInit, Command(kRadioB, kRadioB), Command(IDCANCEL, IDCANCEL), kDestroy}, 77},
      {"ignores even Escape", [](Session& s) { s.ignoreCancel = true; },
       {kInit, Command(IDCANCEL, IDCANCEL), kDestroy}, -1},
      {"ended in WM_INITDIALOG", [](Session& s) { s.endInInit = true; }, {kInit, kDestroy}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    c.setUp(session);
    EXPECT_EQ(Run(session), c.result);
    EXPECT_EQ(session.events, c.expected) << Describe(session.events);
    EXPECT_EQ(session.initParam, reinterpret_cast<LPARAM>(&session));
    EXPECT_EQ(session.userRan, !session.endInInit);  // a dialog ended at once has no user
  }
}

TEST_F(DialogManager, TheOpenDialogIsTheDriversAndEndsOnlyWhenTheLoopReturns) {
  Session session;
  HWND seen = nullptr;
  // These checks run while DialogBoxParamA has not yet returned; seen carries the handle out for
  // the checks after the loop.
  session.user = [&](HWND dialog) {
    seen = dialog;
    EXPECT_EQ(HeadlessActiveDialog(), dialog);
    EXPECT_EQ(HeadlessDialogTemplateId(dialog), static_cast<UINT>(kTestDialog));
    EXPECT_EQ(GetParent(dialog), host);
    EXPECT_EQ(GetParent(GetDlgItem(dialog, IDOK)), dialog);
    EXPECT_FALSE(HeadlessDialogEnded(dialog));
    // The procedure handles the command, and calls EndDialog, before this call returns.
    EXPECT_TRUE(HeadlessPressButton(dialog, IDOK));
    // Ended, but still a window until the loop returns; it takes no more input.
    EXPECT_TRUE(HeadlessDialogEnded(dialog));
    EXPECT_TRUE(HeadlessIsWindow(dialog));
    EXPECT_FALSE(HeadlessPressButton(dialog, IDCANCEL));
    EXPECT_FALSE(HeadlessPressEscape(dialog));
    EXPECT_FALSE(HeadlessCloseBox(dialog));
  };
  EXPECT_EQ(Run(session), 1234);
  // The three refused inputs left no trace: no second command and no WM_CLOSE.
  EXPECT_EQ(session.events, (std::vector<Event>{kInit, Command(IDOK, IDOK), kDestroy}));
  // The handle is stale from here on, and the calls are expected to answer false or null for it.
  EXPECT_FALSE(HeadlessIsWindow(seen));
  EXPECT_EQ(GetParent(seen), nullptr);
  EXPECT_FALSE(EndDialog(seen, 3));
}

TEST_F(DialogManager, RadioButtonsFollowTheirGroup) {
  Session session;
  session.user = [](HWND dialog) {
    auto checked = [dialog](int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
    EXPECT_TRUE(CheckRadioButton(dialog, kRadioA, kRadioC, kRadioA));
    EXPECT_TRUE(HeadlessClickRadio(dialog, kRadioOther));
    EXPECT_TRUE(checked(kRadioA));  // another group: untouched
    EXPECT_TRUE(checked(kRadioOther));

    EXPECT_TRUE(HeadlessClickRadio(dialog, kRadioC));
    EXPECT_FALSE(checked(kRadioA));
    EXPECT_FALSE(checked(kRadioB));
    EXPECT_TRUE(checked(kRadioC));
    EXPECT_TRUE(checked(kRadioOther));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kRadioC), BM_GETCHECK, 0, 0), BST_CHECKED);

    // CheckRadioButton sets exactly one of the range, whatever the groups.
    SendMessageA(GetDlgItem(dialog, kRadioA), BM_SETCHECK, BST_CHECKED, 0);
    // A is checked by message, not by a click, so that the range call below has a checked button
    // outside its range.
    EXPECT_TRUE(checked(kRadioA));
    // The range 1003 to 1005 spans both groups: B is set, C and Other are cleared, and A at 1002
    // is left alone.
    EXPECT_TRUE(CheckRadioButton(dialog, kRadioB, kRadioOther, kRadioB));
    EXPECT_FALSE(checked(kRadioC));
    EXPECT_FALSE(checked(kRadioOther));
    EXPECT_TRUE(checked(kRadioB));
    EXPECT_TRUE(checked(kRadioA));  // outside the range

    // Neither a missing control nor one that is no button can be clicked.
    EXPECT_FALSE(HeadlessClickRadio(dialog, kSpinner));
    EXPECT_FALSE(HeadlessClickRadio(dialog, 4711));
    EXPECT_FALSE(HeadlessPressButton(dialog, 4711));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kSpinner), static_cast<UINT>(BST_UNCHECKED));
    // Without this the loop would send Escape and the result would be 77.
    HeadlessPressButton(dialog, IDOK);
  };
  EXPECT_EQ(Run(session), 1234);
  // Only the successful clicks appear. CheckRadioButton, BM_SETCHECK and the refused clicks send
  // the dialog no command.
  EXPECT_EQ(session.events, (std::vector<Event>{kInit, Command(kRadioOther, kRadioOther),
                                                Command(kRadioC, kRadioC), Command(IDOK, IDOK),
                                                kDestroy}));
}

// Compares the live windows with the module's own table, so a changed template needs no new values
// here.
TEST_F(DialogManager, BuildsEveryControlOfTheTemplate) {
  const ModuleResourceTable* table = Resources();
  ASSERT_NE(table, nullptr);
  const ResourceDialog* source = nullptr;
  for (int i = 0; i < table->dialogCount; ++i)
    if (table->dialogs[i].id == static_cast<UINT>(kTestDialog)) source = &table->dialogs[i];
  // The callback below dereferences source, so the test cannot go on without it.
  ASSERT_NE(source, nullptr);
  Session session;
  session.user = [source](HWND dialog) {
    EXPECT_STREQ(HeadlessWindowText(dialog), source->caption);
    EXPECT_EQ(HeadlessWindowStyle(dialog), source->style);
    HeadlessRect rect;
    // A failed ASSERT leaves only this callback. The dialog is then still open, and the loop's
    // Escape ends it.
    ASSERT_TRUE(HeadlessWindowRect(dialog, &rect));
    EXPECT_EQ(rect.x, source->x);
    EXPECT_EQ(rect.cy, source->cy);
    ASSERT_EQ(HeadlessControlCount(dialog), source->controlCount);
    for (int i = 0; i < source->controlCount; ++i) {
      const ResourceControl& c = source->controls[i];
      // Controls are expected in template order, so index i means the same control on both sides.
      HWND control = HeadlessControlAt(dialog, i);
      SCOPED_TRACE(std::string("control ") + c.text);
      EXPECT_STREQ(HeadlessWindowClass(control), c.className);
      EXPECT_STREQ(HeadlessWindowText(control), c.text);
      EXPECT_EQ(GetDlgCtrlID(control), c.id);
      EXPECT_EQ(HeadlessWindowStyle(control), c.style);
      ASSERT_TRUE(HeadlessWindowRect(control, &rect));
      EXPECT_EQ(rect.x, c.x);
      EXPECT_EQ(rect.y, c.y);
      EXPECT_EQ(rect.cx, c.cx);
      EXPECT_EQ(rect.cy, c.cy);
    }
    HeadlessPressEscape(dialog);
  };
  EXPECT_EQ(Run(session), 77);
}

TEST_F(DialogManager, RefusesWhatItCannotShow) {
  // Its address serves as a handle that is not null and yet was never a window.
  int notAWindow = 0;
  struct Case {
    const char* what;
    HINSTANCE instance;
    LPCSTR name;
    HWND parent;
    DLGPROC proc;
    INT_PTR result;
  };
  // As in Win32, an invalid parent gives 0 and the other failures give -1.
  const Case cases[] = {
      {"no such template", Instance(), MAKEINTRESOURCEA(999), host, RecordingProc, -1},
      {"template by name", Instance(), "ABOUT", host, RecordingProc, -1},
      {"module without resources", nullptr, MAKEINTRESOURCEA(kTestDialog), host, RecordingProc, -1},
      {"no procedure", Instance(), MAKEINTRESOURCEA(kTestDialog), host, nullptr, -1},
      {"parent is no window", Instance(), MAKEINTRESOURCEA(kTestDialog),
       reinterpret_cast<HWND>(&notAWindow), RecordingProc, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    // Set by hand because no WM_INITDIALOG is expected. A message that came anyway would be
    // recorded in this Session, where the check for empty events catches it.
    current = &session;
    EXPECT_EQ(DialogBoxParamA(c.instance, c.name, c.parent, c.proc,
                              reinterpret_cast<LPARAM>(&session)),
              c.result);
    EXPECT_TRUE(session.events.empty());
  }
  // No parent at all is allowed.
  Session session;
  session.user = [](HWND dialog) { EXPECT_EQ(GetParent(dialog), nullptr); };
  // Run always passes host as the parent, so this call is spelled out. The user does not end the
  // dialog, hence Escape and 77; TearDown removes the driver.
  SetModalDriver(Drive, &session);
  EXPECT_EQ(DialogBoxParamA(Instance(), MAKEINTRESOURCEA(kTestDialog), nullptr, RecordingProc,
                            reinterpret_cast<LPARAM>(&session)),
            77);
  EXPECT_TRUE(session.userRan);
}

}  // namespace
