/*
 * Drives the copy confirmation dialog through its question kinds and checks the buttons, results,
 * texts and layout of each. Ask fills in the question, the modal showing lays it out, and a
 * callback inspects the visible window and then closes it by a button, Esc or the close box. Each
 * test reuses one form for all its questions, so anything left over from an earlier question shows
 * up as a failure. The question has to be filled in again before every showing, because the layout
 * clears ForDelete.
 */
#include "dialogs/ZANT_form_ConfirmCopy.h"
#include "dialogs/ZANT_unit_DialogEnv.h"

#include "tests/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The name labels failures and, in the picture test, names the capture. The kind picks the buttons
// and the wording, the error picks the note, and forDelete turns the overwrite question of kind 2
// into a delete question.
struct TQuestion {
    const char* name;
    int32_t kind;
    int32_t error;
    bool forDelete;
};

// Every input is written each time, so no question depends on the one before. The details start
// with three spaces, which count in the texts compared below.
void Ask(Tform_ConfirmCopy& f, const TQuestion& q) {
    f.QuestionKind = q.kind;
    f.ErrorCode = q.error;
    f.ForDelete = q.forDelete;
    f.TargetFile = L"C:\\Data\\Reports\\year.txt";
    f.TargetDetails = L"   1,024 bytes, 01.02.2024 10:00:00";
    f.SourceFile = L"D:\\Backup\\Reports\\year.txt";
    f.SourceDetails = L"   2,048 bytes, 03.04.2024 11:00:00";
}

// Captions and results of the visible buttons, in the order L1 M1 R1 L2 M2 R2 L3 M3.
std::vector<std::pair<std::wstring, int>> VisibleButtons(Tform_ConfirmCopy& f) {
    std::vector<std::pair<std::wstring, int>> v;
    // Hidden buttons are skipped but the order is kept, so a caption that moves to another place
    // fails the comparison even when the set of buttons is the same.
    for (TBKMBtnEx* b : {&f.btnL1, &f.btnM1, &f.btnR1, &f.btnL2, &f.btnM2, &f.btnR2, &f.btnL3, &f.btnM3})
        if (b->Visible()) v.emplace_back(b->Caption(), b->ModalResult());
    return v;
}

}  // namespace

// Results are shared between kinds and mean something only together with the question: 5 is "Yes
// all older" for an overwrite but "Ignore" for a times error, and 3 is "Autorename all" or "Skip
// all errors". A change to one number therefore affects every caller that reads it. The error code
// and forDelete don't alter the set of buttons in these cases.
TEST(ConfirmCopy, EveryQuestionKindOffersItsButtonsAndEachAnswersItsResult) {
    Tform_ConfirmCopy f;
    struct Case {
        TQuestion q;
        std::vector<std::pair<std::wstring, int>> buttons;
    } cases[] = {
        {{"overwrite", 1, 0, false},
         {{L"&Yes", 6}, {L"Y&es to all", 10}, {L"Yes all o&lder", 5}, {L"&No", 7}, {L"N&o to all", 9},
          {L"&Cancel", 2}, {L"&Autorename", 4}, {L"Auto&rename all", 3}}},
        {{"protected, overwrite", 2, 0, false},
         {{L"&Yes", 6}, {L"&No", 7}, {L"&Cancel", 2}, {L"Y&es to all", 10}, {L"N&o to all", 9}}},
        {{"protected, delete", 2, 0, true},
         {{L"&Yes", 6}, {L"&No", 7}, {L"&Cancel", 2}, {L"Y&es to all", 10}, {L"N&o to all", 9}}},
        {{"open error", 3, 1, false},
         {{L"&Retry", 6}, {L"&Skip", 7}, {L"&Abort", 2}, {L"Skip this type &errors", 9}, {L"Skip a&ll errors", 3}}},
        {{"delete error", 3, 23, true},
         {{L"&Retry", 6}, {L"&Skip", 7}, {L"&Abort", 2}, {L"Skip this type &errors", 9}, {L"Skip a&ll errors", 3}}},
        {{"read error", 4, 4, false}, {{L"&Skip", 7}, {L"Skip this type &errors", 9}, {L"&Abort", 2}}},
        {{"times error", 5, 10, false},
         {{L"&Retry", 6}, {L"&Skip", 7}, {L"&Ignore", 5}, {L"&Abort", 2}, {L"Skip this type &errors", 9},
          {L"Ignore this &type errors", 10}}},
        {{"attribute error", 3, 43, false},
         {{L"&Retry", 6}, {L"&Skip", 7}, {L"&Abort", 2}, {L"Skip this type &errors", 9}, {L"Skip a&ll errors", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q.name);
        // Every visible button once, then Esc and the close box.
        for (size_t i = 0; i <= c.buttons.size() + 1; ++i) {
            // With five buttons there are seven showings: rounds 0 to 4 click a button, round 5
            // presses Esc and round 6 closes the window.
            Ask(f, c.q);
            std::vector<std::pair<std::wstring, int>> seen;
            int r = ShowModalAnd(f, [&] {
                seen = VisibleButtons(f);
                std::vector<TBKMBtnEx*> visible;
                for (TBKMBtnEx* b : {&f.btnL1, &f.btnM1, &f.btnR1, &f.btnL2, &f.btnM2, &f.btnR2, &f.btnL3, &f.btnM3})
                    if (b->Visible()) visible.push_back(b);
                // The index is tested against the buttons really shown. If one is missing, the
                // round falls through to Esc or the close box, so the dialog still ends and the
                // comparison below reports the difference.
                if (i < visible.size()) ClickButton(*visible[i]);
                else if (i == visible.size()) PressKey(f.btnL1.Handle(), VK_ESCAPE);
                else PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
            });
            EXPECT_EQ(seen, c.buttons);
            // Esc and the close box both answer 2, the result of Cancel and Abort.
            int expected = i < c.buttons.size() ? c.buttons[i].second : 2;
            EXPECT_EQ(r, expected) << "button " << i;
        }
    }
}

// The buttons change roles between questions, so the mark for Esc has to be taken off the old
// button as well as put on the new one. A mark left behind could make Esc answer 5, "Yes all
// older", and overwrite files where the user wanted to stop.
TEST(ConfirmCopy, EscAnswersAbortOrCancelWhateverTheQuestionsBefore) {
    Tform_ConfirmCopy f;
    // A button that was Cancel in one question is "Yes all older" (R1) or "Skip" (M1) in the next.
    const TQuestion sequence[] = {
        {"protected", 2, 0, false}, {"overwrite", 1, 0, false}, {"open error", 3, 1, false},
        {"read error", 4, 5, false}, {"overwrite", 1, 0, false}, {"times error", 5, 9, false},
        {"protected", 2, 0, true},  {"read error", 4, 4, false}, {"overwrite", 1, 0, false},
    };
    for (const TQuestion& q : sequence) {
        SCOPED_TRACE(q.name);
        Ask(f, q);
        int cancels = 0;
        // The marks are counted while the dialog is up, since the buttons get their roles for the
        // current question during the showing.
        int r = ShowModalAnd(f, [&] {
            for (TBKMBtnEx* b : {&f.btnL1, &f.btnM1, &f.btnR1, &f.btnL2, &f.btnM2, &f.btnR2, &f.btnL3, &f.btnM3})
                if (b->Cancel()) {
                    ++cancels;
                    EXPECT_EQ(b->ModalResult(), 2);
                }
            PressKey(f.btnL1.Handle(), VK_ESCAPE);
        });
        EXPECT_EQ(cancels, 1) << "one button answers Esc";
        EXPECT_EQ(r, 2);
    }
}

// An unknown kind must leave the button exactly as it was, including hidden. Kind 26 first gives
// it a known caption, result and Esc mark to compare with.
TEST(ConfirmCopy, SetButtonKindIgnoresKindsOutsideTheTable) {
    Tform_ConfirmCopy f;
    f.SetButtonKind(f.btnL1, 26);
    // An accepted kind shows the button, so hiding it first reveals whether one of the kinds below
    // was wrongly taken.
    f.btnL1.Hide();
    for (int kind : {0, 8, 20, 29, -1}) f.SetButtonKind(f.btnL1, kind);
    EXPECT_EQ(f.btnL1.Caption(), L"&Cancel");
    EXPECT_EQ(f.btnL1.ModalResult(), 2);
    EXPECT_TRUE(f.btnL1.Cancel());
    EXPECT_FALSE(f.btnL1.Visible());
    // A valid kind without the Cancel role removes the Esc mark and makes the button visible
    // again.
    f.SetButtonKind(f.btnL1, 23);
    EXPECT_FALSE(f.btnL1.Cancel());
    EXPECT_TRUE(f.btnL1.Visible());
}

// The note is looked up by kind and error together: error 4 has a text under kind 4, but under
// kind 3 it gives only two blanks. Such a note is still visible, while kinds 1 and 2 show none. A
// null text leaves the question text unchecked.
TEST(ConfirmCopy, TheQuestionTextCaptionAndNoteFollowTheKind) {
    Tform_ConfirmCopy f;
    struct Case {
        TQuestion q;
        const wchar_t* caption;
        const wchar_t* note;  // null: no note shown
        const wchar_t* text;
    } cases[] = {
        {{"overwrite", 1, 0, false}, L"Overwrite confirmation", nullptr,
         L" Overwrite: \r\n   C:\\Data\\Reports\\year.txt\r\n    1,024 bytes, 01.02.2024 10:00:00\r\n\r\n with file: "
         L"\r\n   D:\\Backup\\Reports\\year.txt ?\r\n    2,048 bytes, 03.04.2024 11:00:00"},
        {{"protected delete", 2, 0, true}, L"Warning!", nullptr,
         L"The file \r\n\r\n  C:\\Data\\Reports\\year.txt\r\n\r\n    1,024 bytes, 01.02.2024 10:00:00\r\n\r\n "
         L"Do you really want to delete the file?"},
        {{"protected overwrite", 2, 0, false}, L"Warning!", nullptr,
         L"The file \r\n\r\n  C:\\Data\\Reports\\year.txt\r\n\r\n    1,024 bytes, 01.02.2024 10:00:00\r\n\r\n "
         L"Do you really want to overwrite the file?"},
        {{"read error", 4, 4, false}, L"File copy error", L" Unable to read the source file. ",
         L" An error occured with the file  \r\n  C:\\Data\\Reports\\year.txt\r\n\r\n       1,024 bytes, "
         L"01.02.2024 10:00:00\r\n\r\n  Which action do you prefer?"},
        {{"delete error", 3, 25, true}, L"File copy error", L"  ", nullptr},
        {{"kind of another class", 3, 4, false}, L"File copy error", L"  ", nullptr},
        {{"close error", 5, 11, false}, L"File copy error", L" Unable to close the destination file. ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q.name);
        Ask(f, c.q);
        ShowModalAnd(f, [&] {
            EXPECT_EQ(f.Caption(), c.caption);
            EXPECT_EQ(f.lblErrorNote.Visible(), c.note != nullptr);
            // A null note can't be compared with a string, so the caption is read only where a
            // note is expected.
            if (c.note) {
                EXPECT_EQ(f.lblErrorNote.Caption(), c.note);
            }
            if (c.text) {
                EXPECT_EQ(f.lblInformation.Caption(), c.text);
            }
            // Nothing is cut off: the text and the buttons lie inside the window.
            EXPECT_LE(f.lblInformation.Left() + f.lblInformation.Width(), f.ClientWidth());
            EXPECT_LE(f.lblInformation.Top() + f.lblInformation.Height(), f.pnlButtons.Top());
            EXPECT_LE(f.pnlButtons.Left() + f.pnlButtons.Width(), f.ClientWidth());
            EXPECT_GE(f.pnlButtons.Left(), 0);
            if (c.note) {
                EXPECT_LT(f.lblErrorNote.Top() + f.lblErrorNote.Height(), f.lblInformation.Top());
            }
            PressKey(f.btnL1.Handle(), VK_ESCAPE);
        });
        // A delete question must not turn the next one into a delete by accident, so the caller
        // sets ForDelete anew for each showing.
        EXPECT_FALSE(f.ForDelete) << "cleared once laid out";
    }
}

// All eight buttons take the width of the widest caption, so columns stay aligned in any language.
// With a width of 240 and the first button at 0, the second starts at 245.
TEST(ConfirmCopy, ALongTranslatedCaptionWidensEveryButtonAlike) {
    TTestLanguage lang({{TLang::btncap_YesAllOlder, L"Ja, alle die älter sind als die Quelle"},
                        {TLang::cap_OverWr, L"Überschreiben bestätigen"}});
    Tform_ConfirmCopy f;
    Ask(f, {"overwrite", 1, 0, false});
    ShowModalAnd(f, [&] {
        EXPECT_EQ(f.Caption(), L"Überschreiben bestätigen");
        EXPECT_EQ(f.btnR1.Caption(), L"Ja, alle die älter sind als die Quelle");
        const int w = f.btnR1.Width();
        EXPECT_GE(w, TextWidthIn(f.btnR1.Font(), f.btnR1.Caption()));
        for (TBKMBtnEx* b : {&f.btnL1, &f.btnM1, &f.btnL2, &f.btnM2, &f.btnR2, &f.btnL3, &f.btnM3})
            EXPECT_EQ(b->Width(), w);
        EXPECT_EQ(f.btnM1.Left(), f.btnL1.Left() + w + 5);
        EXPECT_EQ(f.btnL2.Top(), f.btnL1.Top() + f.btnL1.Height() + 5);
        CaptureDialog(f, L"confirm_copy_translated");
        PressKey(f.btnL1.Handle(), VK_ESCAPE);
    });
}

TEST(ConfirmCopy, Pictures) {
    Tform_ConfirmCopy f;
    const TQuestion shots[] = {{"confirm_copy_overwrite", 1, 0, false},
                               {"confirm_copy_protected_delete", 2, 0, true},
                               {"confirm_copy_read_error", 4, 4, false},
                               {"confirm_copy_times_error", 5, 10, false}};
    for (const TQuestion& q : shots) {
        Ask(f, q);
        ShowModalAnd(f, [&] {
            // The name is widened character by character, which is enough for plain ASCII names.
            // The capture comes before Esc because it needs the open window.
            CaptureDialog(f, std::wstring(q.name, q.name + strlen(q.name)));
            PressKey(f.btnL1.Handle(), VK_ESCAPE);
        });
    }
}
