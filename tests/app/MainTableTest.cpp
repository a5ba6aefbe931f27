// The comparison table and the navigator of the real main window, filled from a real comparison of
// folder trees made by the test.
#include "app/ZANT_Program.h"
#include "app/ZANT_form_Main.h"
#include "app/ZANT_unit_Environment.h"

#include "base/BKM_BaseFunctions.h"
#include "base/BKM_unit_Functions.h"
#include "core/ZANT_unit_Functions.h"
#include "engine/ZANT_unit_FileSystem.h"
#include "tests/common/TestSupport.h"
#include "tests/app/MainFormFixture.h"
#include "tests/common/WindowTests.h"
#include "tests/engine/JobTestSupport.h"
#include "ui/ZUI_ImgList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const bool KUnmanaged = UseUnmanagedTestWindows();

FILETIME Utc(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}
const FILETIME kOld = Utc(2021, 3, 4, 5, 6, 7);
const FILETIME kNew = Utc(2022, 11, 30, 23, 59, 58);

void MakeFile(const std::wstring& path, size_t bytes, const FILETIME& time, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
    ASSERT_TRUE(WriteTestFile(path, std::string(bytes, 'x'))) << WideToUtf8(path);
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
}

// The real main window, and a comparison run by the engine on folders of the test's own.
class MainTable : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        // Other test programs of this prefix write the settings file the window reads: the
        // settings the tests rely on are set again after it.
        CompareCheckContainer = 895;
        MiscCheckContainer = 40;
        ComparisonRules = 91;
        ShadowGridFlag = 223;
        VisibilityFilterIndex = 1;
        CntVisibilityFilterIndex = 101;
        NavigatorVertPercentSplit = 750;
        TableSort = TTableSort{};
        Form->InitColumnKinds();
        Form->Show();
        SetWindowPos(Form->Handle(), nullptr, 0, 0, 900, 640, SWP_NOZORDER | SWP_NOACTIVATE);
        Form->actShowCompare->Execute();
        ProcessMessages();
    }
    void TearDown() override {
        if (DoRun) DoRun->StopAll();
        TMainFormTest::TearDown();
    }

    // One pair: files equal, differing, on one side only; a folder on each side only.
    void MakeOnePair() {
        MakeFile(L1 + L"Same.txt", 10, kOld);
        MakeFile(R1 + L"Same.txt", 10, kOld);
        MakeFile(L1 + L"README", 5, kOld);
        MakeFile(R1 + L"README", 7, kNew);
        MakeFile(L1 + L".profile", 3, kOld);
        MakeFile(L1 + L"Notes.TXT", 1234567, kOld, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
        MakeFile(R1 + L"DATA.BIN", 42, kNew, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        MakeFile(R1 + L"data.tar.gz", 100, kNew,
                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
        MakeFile(L1 + L"Sub\\a.bin", 4, kOld);
        MakeFile(R1 + L"Sub\\a.bin", 4, kNew);
        MakeFile(R1 + L"Sub\\Deep\\z.c", 9, kNew);
        MakeFile(L1 + L"OnlyL\\x.doc", 8, kOld);
    }

    void Compare(const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
        ScanSet->Clear();
        for (const auto& p : pairs) ScanSet->Pairs.AddPair(p.first, p.second, 1);
        ASSERT_TRUE(CompareToEnd(*DoRun, *ScanSet, Main));
        Form->BuildCompareView(Store());
        Form->FillCompareTable();
    }

    // Compares the pairs (L1 with R1 unless told) while the left folder L1\<folder> cannot be listed.
    void CompareWithLeftUnread(const std::wstring& folder,
                               const std::vector<std::pair<std::wstring, std::wstring>>& pairs = {}) {
        TFaultyFileSystem faulty;
        faulty.Fail(TFsCall::FindFirst, L1 + folder, ERROR_ACCESS_DENIED);
        DoRun->FileSystem = &faulty;
        Compare(pairs.empty() ? std::vector<std::pair<std::wstring, std::wstring>>{{L1, R1}} : pairs);
        DoRun->FileSystem = &DefaultFileSystem();
    }

    TScanData& Store() { return *DoRun->ScanData; }
    int Col(Tform_Main::TColumnKind k) const { return Form->ColumnIndexes[k]; }
    // The grid row of a file, found by its side, relative folder and name as listed.
    int RowOf(bool left, const std::wstring& rel, const std::wstring& name) {
        for (int r = 1; r <= Store().RowCount(); ++r)
            if (Store().RowHasFile(r, left) && Store().GetRowFileName(r, left) == name && Store().GetRowRelPath(r) == rel)
                return r;
        return -1;
    }
    int HeaderRowOf(const std::wstring& rel) {
        for (int r = 1; r <= Store().RowCount(); ++r)
            if (Store().IsFolderRow(r) && Store().GetRowRelPath(r) == rel) return r;
        return -1;
    }

    TMessageRecorder Main;
    TTempDir Dir{L"table"};
    std::wstring L1 = Dir / L"L\\", R1 = Dir / L"R\\", L2 = Dir / L"L2\\", R2 = Dir / L"R2\\";
};

TEST_F(MainTable, EveryCellOfTheFilledTableShowsItsFilesValues) {
    MakeOnePair();
    Compare({{L1, R1}});
    Tform_Main& f = *Form;
    ASSERT_GT(Store().RowCount(), 0);
    EXPECT_EQ(f.SG1->RowCount(), Store().RowCount() + 1);
    EXPECT_EQ(f.SG1->FixedRows(), 1);
    EXPECT_EQ(f.SG1->ColCount(), 11);
    EXPECT_TRUE(f.SG1->Enabled());
    EXPECT_TRUE(f.SG2->Enabled());
    EXPECT_EQ(f.SG2->RowCount(), Store().TreeRowCount());

    const std::wstring oldText = L"3/4/2021 5:06:07 AM", newText = L"11/30/2022 11:59:58 PM";
    struct TCase {
        bool Left;
        const wchar_t* Rel;
        const wchar_t* File;
        const wchar_t *Name, *Ext, *Size, *Date, *Attr;
    };
    const TCase cases[] = {
        {true, L"", L"Same.txt", L"Same", L"txt", L"10", oldText.c_str(), L"a---"},
        {false, L"", L"Same.txt", L"Same", L"txt", L"10", oldText.c_str(), L"a---"},
        // Names without lower-case letters are shown capitalised.
        {true, L"", L"README", L"Readme", L"", L"5", oldText.c_str(), L"a---"},
        {false, L"", L"README", L"Readme", L"", L"7", newText.c_str(), L"a---"},
        {false, L"", L"DATA.BIN", L"Data", L"bin", L"42", newText.c_str(), L"ah-s"},
        // A leading dot starts no extension; only the last dot does. (The file system lists a
        // name with a leading dot as hidden.)
        {true, L"", L".profile", L".profile", L"", L"3", oldText.c_str(), L"ah--"},
        {false, L"", L"data.tar.gz", L"data.tar", L"gz", L"100", newText.c_str(), L"ahrs"},
        {true, L"", L"Notes.TXT", L"Notes", L"TXT", L"1,234,567", oldText.c_str(), L"a-r-"},
        {false, L"Sub\\", L"a.bin", L"a", L"bin", L"4", newText.c_str(), L"a---"},
        {false, L"Sub\\Deep\\", L"z.c", L"z", L"c", L"9", newText.c_str(), L"a---"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.Left ? L"L:" : L"R:") + c.Rel + c.File));
        const int row = RowOf(c.Left, c.Rel, c.File);
        ASSERT_GT(row, 0);
        using K = Tform_Main;
        const int base = c.Left ? K::colNameL : K::colNameR;
        EXPECT_EQ(f.GetCellText(Col(K::TColumnKind(base)), row), c.Name);
        EXPECT_EQ(f.GetCellText(Col(K::TColumnKind(base + 1)), row), c.Ext);
        EXPECT_EQ(f.GetCellText(Col(K::TColumnKind(base + 2)), row), c.Size);
        EXPECT_EQ(f.GetCellText(Col(K::TColumnKind(base + 3)), row), c.Date);
        EXPECT_EQ(f.GetCellText(Col(K::TColumnKind(base + 4)), row), c.Attr);
        EXPECT_EQ(f.GetCellText(Col(K::colM), row), L"");
        // The other side of a single file is empty.
        if (!Store().RowHasFile(row, !c.Left)) {
            const int other = c.Left ? K::colNameR : K::colNameL;
            for (int k = other; k < other + 5; ++k) EXPECT_EQ(f.GetCellText(Col(K::TColumnKind(k)), row), L"");
        }
    }
    // Folder rows have no cell values; with one pair the root has no folder row.
    const int sub = HeaderRowOf(L"Sub\\");
    ASSERT_GT(sub, 0);
    EXPECT_EQ(f.GetCellText(Col(Tform_Main::colNameL), sub), L"???");
    EXPECT_EQ(HeaderRowOf(L""), -1);
    // Every file row of the store is in the table, every row shows something.
    for (int r = 1; r <= Store().RowCount(); ++r) {
        if (Store().IsFolderRow(r)) continue;
        EXPECT_TRUE(!f.GetCellText(Col(Tform_Main::colNameL), r).empty() ||
                    !f.GetCellText(Col(Tform_Main::colNameR), r).empty())
            << r;
    }
}

TEST_F(MainTable, HeaderTextsFollowTheColumnSet) {
    Tform_Main& f = *Form;
    struct TCase {
        int32_t Bits;
        std::vector<const wchar_t*> Headers;
    };
    const TCase cases[] = {
        {895, {L"Name", L"Ext", L"Size", L"Date", L"Attr", L"M", L"Name", L"Ext", L"Size", L"Date", L"Attr"}},
        // Without columns of its own the right side repeats the left side's set.
        {0x02 | 0x40, {L"Name", L"Ext", L"Size", L"M", L"Name", L"Ext", L"Size"}},
        {0x01 | 0x04 | 0x40, {L"Name", L"Ext", L"Date", L"M", L"Name", L"Ext", L"Attr"}},
        {0x01 | 0x08 | 0x10 | 0x20, {L"Name", L"Ext", L"Attr", L"M", L"Name", L"Ext", L"Size", L"Date"}},
        {0, {L"Name", L"Ext", L"M", L"Name", L"Ext"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bits);
        CompareCheckContainer = c.Bits;
        f.InitColumnKinds();
        ASSERT_EQ(f.ColumnCount, static_cast<int>(c.Headers.size()));
        EXPECT_EQ(f.SG1->ColCount(), f.ColumnCount);
        for (int col = 0; col < f.ColumnCount; ++col) EXPECT_EQ(f.GetCellText(col, 0), c.Headers[col]) << col;
        EXPECT_EQ(f.GetCellText(f.ColumnCount, 0), L"???");
        // Every shown kind has its own column; the others none.
        std::vector<int> seen;
        for (int k = 0; k < Tform_Main::ColumnKindCount; ++k) {
            const int col = f.ColumnIndexes[k];
            if (col < 0) continue;
            EXPECT_EQ(f.ColumnKindOf(col), k);
            seen.push_back(col);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), f.ColumnCount);
    }
}

TEST_F(MainTable, AnEmptyViewHasOneDoubleRowAndNoFixedRow) {
    MakeFile(L1 + L"a.txt", 1, kOld);
    MakeFile(R1 + L"a.txt", 1, kOld);
    Compare({{L1, R1}});
    ASSERT_EQ(Store().RowCount(), 1);
    // Only single files shown: the one equal pair drops out.
    ShadowGridFlag = 0x13;
    Form->BuildCompareView(Store());
    Form->FillCompareTable();
    Tform_Main& f = *Form;
    EXPECT_EQ(Store().RowCount(), 0);
    EXPECT_EQ(f.SG1->RowCount(), 2);
    EXPECT_EQ(f.SG1->FixedRows(), 0);
    EXPECT_EQ(f.SG1->RowHeight(1), 2 * f.SG1->DefaultRowHeight());
    EXPECT_FALSE(f.SG1->Enabled());
    EXPECT_EQ(f.GetCellText(f.ColumnIndexes[Tform_Main::colNameL], 1), L"");
    EXPECT_EQ(f.GetNavigatorRowText(0, 500), L"n/a");
}

TEST(TableLayout, ASidesRoomGoesToItsNameAndExtensionColumns) {
    struct TCase {
        const char* Name;
        int Room, WantName, WantExt;
        int NameWidth, ExtWidth;
    };
    const TCase cases[] = {
        {"both fit: the extension takes the rest", 300, 100, 50, 100, 200},
        {"the shorter name fits", 200, 80, 150, 80, 120},
        {"both wider than the room: halves", 100, 150, 120, 50, 50},
        {"the shorter extension fits", 200, 150, 80, 120, 80},
        {"only the extension fits", 100, 150, 40, 60, 40},
        {"equal wants that fit alone but not together", 101, 60, 60, 51, 50},
        {"no room", 0, 60, 40, 0, 0},
        {"fixed columns wider than the side", -75, 60, 40, 0, 0},
        {"fixed columns wider than the side, both wider", -75, 160, 140, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int name = -1, ext = -1;
        Tform_Main::SplitNameExt(c.Room, c.WantName, c.WantExt, name, ext);
        EXPECT_EQ(name, c.NameWidth);
        EXPECT_EQ(ext, c.ExtWidth);
    }
}

TEST_F(MainTable, ColumnsShareTheTableWidthAndNeverGoBelowZero) {
    MakeOnePair();
    Compare({{L1, R1}});
    Tform_Main& f = *Form;
    using K = Tform_Main;
    auto width = [&](K::TColumnKind k) { return f.SG1->ColWidth(f.ColumnIndexes[k]); };
    auto fixedOf = [&](int base) { return width(K::TColumnKind(base + 2)) + width(K::TColumnKind(base + 3)) + width(K::TColumnKind(base + 4)); };
    if (!(MiscCheckContainer & 0x10)) f.actNavigator->Execute();
    const int lines = (f.SG1->Options() & goVertLine) ? f.SG1->GridLineWidth() * (f.ColumnCount - 1) : 0;
    // What the table needs before the names get anything: both sides' fixed columns and M.
    const int fixed = fixedOf(K::colNameL) + fixedOf(K::colNameR) + width(K::colM) + lines;
    const int sizeWanted = width(K::colSizeL), dateWanted = width(K::colDateL);
    // The navigator's splitter moved until the table is at least that wide.
    auto tableWidth = [&](int target) {
        int lo = 10, hi = 990;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            NavigatorVertPercentSplit = mid;
            f.FormResize();
            if (f.SG1->ClientWidth() < target) lo = mid + 1; else hi = mid;
        }
        NavigatorVertPercentSplit = lo;
        f.FormResize();
    };
    struct TCase {
        const char* Name;
        int Extra;      // table width beyond the fixed columns
        bool RoomLeft;  // the fixed columns leave room for the names
    };
    const TCase cases[] = {{"room for the names", 60, true}, {"narrower than the fixed columns", -150, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tableWidth(fixed + c.Extra);
        const int half = (f.SG1->ClientWidth() - width(K::colM) - lines) / 2;
        for (int base : {int(K::colNameL), int(K::colNameR)}) {
            const int room = half - fixedOf(base);
            const int name = width(K::TColumnKind(base)), ext = width(K::TColumnKind(base + 1));
            EXPECT_EQ(room > 0, c.RoomLeft) << "room " << room;
            EXPECT_GE(name, 0);
            EXPECT_GE(ext, 0);
            if (room <= 0) {
                EXPECT_EQ(name + ext, 0) << "room " << room;
            } else {
                EXPECT_GE(name + ext, room - 1) << "room " << room;
                EXPECT_LE(name + ext, room) << "room " << room;
            }
        }
        // What does not fit can be scrolled to.
        EXPECT_EQ(f.SG1->ScrollBars(), c.RoomLeft ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
        if (c.RoomLeft) {
            EXPECT_EQ(f.SG1->LeftCol(), 0);
        }
        // The fixed columns keep what their values need.
        EXPECT_EQ(width(K::colSizeL), sizeWanted);
        EXPECT_EQ(width(K::colDateR), dateWanted);
        EXPECT_GT(width(K::colM), 0);
        ASSERT_EQ(static_cast<int>(f.ColumnWidthList.size()), f.ColumnCount);
        for (int col = 0; col < f.ColumnCount; ++col) EXPECT_EQ(f.ColumnWidthList[col], f.SG1->ColWidth(col));
    }
    // Widths set by hand stay until automatic sizing is on again.
    f.SetTableScrollBars(true);
    f.SG1->SetColWidth(0, 333);
    NavigatorVertPercentSplit = 700;
    f.FormResize();
    EXPECT_EQ(f.SG1->ColWidth(0), 333);
    EXPECT_EQ(f.SG1->ScrollBars(), TScrollStyle::ssBoth);
}

TEST_F(MainTable, ANavigatorSplitterWithoutRoomKeepsItsShare) {
    Tform_Main& f = *Form;
    if (!(MiscCheckContainer & 0x10)) f.actNavigator->Execute();
    NavigatorVertPercentSplit = 640;
    // The splitter as wide as its whole area: nothing left to share.
    f.sptNavigatorV->SetWidth(f.pnlAllCompareControls.ClientWidth() + 10);
    f.sptNavigatorVMoved();
    EXPECT_EQ(NavigatorVertPercentSplit, 640);
}

// Whether each run of file rows between two folder rows is ordered by one key.
template <class TKey>
void ExpectBlocksOrdered(TScanData& s, bool ascending, TKey key) {
    for (int r = 1; r < s.RowCount(); ++r) {
        if (s.IsFolderRow(r) || s.IsFolderRow(r + 1)) continue;
        const auto a = key(r), b = key(r + 1);
        if (ascending)
            EXPECT_LE(a, b) << "rows " << r << ", " << r + 1;
        else
            EXPECT_GE(a, b) << "rows " << r << ", " << r + 1;
    }
}

TEST_F(MainTable, AHeaderClickSortsByItsColumnAndSideAndASecondClickTurnsTheOrder) {
    MakeOnePair();
    for (int i = 0; i < 6; ++i) {
        const std::wstring n = std::to_wstring(i);
        MakeFile(L1 + L"f" + n + (i % 2 ? L".zz" : L".aa"), 100 + (i * 37) % 6, i % 3 ? kOld : kNew);
        MakeFile(R1 + L"f" + n + (i % 2 ? L".zz" : L".aa"), 300 - i, i % 2 ? kOld : kNew);
    }
    Compare({{L1, R1}});
    Tform_Main& f = *Form;
    using K = Tform_Main;
    // The sort key of a row on a side: its file there, else the other side's.
    auto fileSide = [&](int r, bool left) { return Store().RowHasFile(r, left) ? left : !left; };
    auto nameKey = [&](bool left) {
        return [&, left](int r) { return UpperCopy(StripFileExt(Store().GetRowFileName(r, fileSide(r, left)))); };
    };
    auto extKey = [&](bool left) {
        return [&, left](int r) { return UpperCopy(ExtractExtNoDot(Store().GetRowFileName(r, fileSide(r, left)))); };
    };
    auto sizeKey = [&](bool left) { return [&, left](int r) { return Store().GetRowFileSize(r, fileSide(r, left)); }; };
    auto dateKey = [&](bool left) {
        return [&, left](int r) {
            const FILETIME t = Store().GetRowFileTime(r, fileSide(r, left));
            return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        };
    };
    // Press and release over the header cell of a column.
    auto click = [&](K::TColumnKind pressed, K::TColumnKind released) {
        f.HeaderClickArmed = true;
        f.HeaderClickColumn = f.ColumnIndexes[pressed];
        const RECT r = f.SG1->CellRect(f.ColumnIndexes[released], 0);
        ASSERT_FALSE(IsRectEmpty(&r));
        SendMessageW(f.SG1->Handle(), WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_FALSE(f.HeaderClickArmed);
    };
    struct TCase {
        K::TColumnKind Column;
        int32_t SortColumn;
        bool Left;
    };
    const TCase cases[] = {
        {K::colNameL, 0, true}, {K::colExtL, 1, true}, {K::colSizeL, 3, true}, {K::colDateL, 2, true},
        {K::colNameR, 0, false}, {K::colExtR, 1, false}, {K::colSizeR, 3, false}, {K::colDateR, 2, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(f.GetCellText(f.ColumnIndexes[c.Column], 0)) + (c.Left ? " left" : " right"));
        // A different column first, so the click under test starts ascending.
        TableSort.Column = c.SortColumn == 0 ? 1 : 0;
        for (bool ascending : {true, false}) {
            click(c.Column, c.Column);
            EXPECT_EQ(TableSort.Column, c.SortColumn);
            EXPECT_EQ(TableSort.LeftSide, c.Left);
            EXPECT_EQ(TableSort.Ascending, ascending);
            EXPECT_EQ(f.SG1->RowCount(), Store().RowCount() + 1);
            switch (c.SortColumn) {
                case 0: ExpectBlocksOrdered(Store(), ascending, nameKey(c.Left)); break;
                case 1: ExpectBlocksOrdered(Store(), ascending, extKey(c.Left)); break;
                case 2: ExpectBlocksOrdered(Store(), ascending, dateKey(c.Left)); break;
                default: ExpectBlocksOrdered(Store(), ascending, sizeKey(c.Left)); break;
            }
        }
    }
    // The same column of the other side turns the order again and changes the side.
    click(K::colNameL, K::colNameL);
    const bool before = TableSort.Ascending;
    click(K::colNameR, K::colNameR);
    EXPECT_EQ(TableSort.Ascending, !before);
    EXPECT_FALSE(TableSort.LeftSide);
    // A press released over another column, or over an attribute column, sorts nothing.
    const TTableSort kept = TableSort;
    click(K::colSizeL, K::colDateL);
    click(K::colAttrL, K::colAttrL);
    EXPECT_EQ(TableSort.Column, kept.Column);
    EXPECT_EQ(TableSort.Ascending, kept.Ascending);
    EXPECT_EQ(TableSort.LeftSide, kept.LeftSide);
}

TEST_F(MainTable, FolderBarsShowTheRelativeFolderOrBothSidesFullFolders) {
    MakeOnePair();
    MakeFile(L2 + L"k.txt", 1, kOld);
    MakeFile(R2 + L"k.txt", 2, kOld);
    MakeFile(R2 + L"OnlyR\\r.txt", 3, kOld);
    const TTextWidthFunc wide = [](const std::wstring& t) { return static_cast<int>(t.size()); };
    Tform_Main& f = *Form;

    Compare({{L1, R1}});
    EXPECT_EQ(f.FolderBarText(HeaderRowOf(L"Sub\\"), 0, 10000, wide), L"Sub\\");
    EXPECT_EQ(f.FolderBarText(HeaderRowOf(L"Sub\\Deep\\"), 0, 10000, wide), L"Sub\\Deep\\");
    EXPECT_EQ(f.FolderBarText(HeaderRowOf(L"Sub\\"), 1, 10000, wide), L"");
    // A file row has no bar.
    EXPECT_EQ(f.FolderBarText(RowOf(true, L"", L"Same.txt"), 0, 10000, wide), L"");

    Compare({{L1, R1}, {L2, R2}});
    struct TCase {
        const char* Name;
        int PairIndex;
        const wchar_t* Rel;
        std::wstring Left, Right;
    };
    const TCase cases[] = {
        {"first root", 0, L"", L1, R1},
        {"second root", 1, L"", L2, R2},
        {"on both sides", 0, L"Sub\\", L1 + L"Sub\\", R1 + L"Sub\\"},
        {"left only", 0, L"OnlyL\\", L1 + L"OnlyL\\", R1 + L"[OnlyL\\]"},
        {"right only", 0, L"Sub\\Deep\\", L1 + L"[Sub\\Deep\\]", R1 + L"Sub\\Deep\\"},
        {"right only, second pair", 1, L"OnlyR\\", L2 + L"[OnlyR\\]", R2 + L"OnlyR\\"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int row = -1;
        for (int r = 1; r <= Store().RowCount() && row < 0; ++r)
            if (Store().IsFolderRow(r) && Store().GetRowRelPath(r) == c.Rel && Store().GetRowPairIndex(r) == c.PairIndex)
                row = r;
        ASSERT_GT(row, 0);
        EXPECT_EQ(f.FolderBarText(row, 0, 10000, wide), c.Left);
        EXPECT_EQ(f.FolderBarText(row, 1, 10000, wide), c.Right);
    }
}

TEST_F(MainTable, TheNavigatorNamesItsFoldersInListAndTreeForm) {
    MakeOnePair();
    MakeFile(L2 + L"k.txt", 1, kOld);
    MakeFile(R2 + L"k.txt", 2, kOld);
    MakeFile(L2 + L"Sub\\q.txt", 2, kOld);
    Tform_Main& f = *Form;
    const RECT wide{0, 0, 10000, 16};
    auto navRow = [&](int pair, const std::wstring& rel) {
        for (int n = 0; n < Store().TreeRowCount(); ++n)
            if (Store().GetTreePairIndex(n) == pair && Store().GetTreeRelPath(n) == rel) return n;
        return -1;
    };
    struct TCase {
        const char* Name;
        int Pair;
        const wchar_t* Rel;
        std::wstring List, Tree;
        int TreeIndent;
    };
    // Each case's text in list form (with its indent when listIndent) and in tree form with its indent.
    auto check = [&](const auto& cases, bool listIndent) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            const int n = navRow(c.Pair, c.Rel);
            ASSERT_GE(n, 0);
            int left = -1;
            MiscCheckContainer &= ~0x20;
            EXPECT_EQ(f.NavigatorCellText(n, wide, left), c.List);
            if (listIndent) {
                EXPECT_EQ(left, 2);
            }
            MiscCheckContainer |= 0x20;
            EXPECT_EQ(f.NavigatorCellText(n, wide, left), c.Tree);
            EXPECT_EQ(left, c.TreeIndent);
        }
    };
    Compare({{L1, R1}});
    {
        const TCase cases[] = {
            {"the compared folders", 0, L"", L"* Home Dirs *", L"* Home Dirs *", 2},
            {"a folder", 0, L"Sub\\", L"Sub\\", L"Sub", 26},
            {"a folder in a folder", 0, L"Sub\\Deep\\", L"Sub\\Deep\\", L"Deep", 38},
            {"a folder of one side", 0, L"OnlyL\\", L"OnlyL\\", L"OnlyL", 26},
        };
        check(cases, true);
    }
    Compare({{L1, R1}, {L2, R2}});
    {
        const TCase cases[] = {
            {"first pair", 0, L"", L1 + L" <-> " + R1, L1 + L" <-> " + R1, 2},
            {"second pair", 1, L"", L2 + L" <-> " + R2, L2 + L" <-> " + R2, 2},
            {"a folder of the first pair", 0, L"Sub\\", L"  Sub\\", L"Sub", 26},
            {"a folder of the second pair", 1, L"Sub\\", L"  Sub\\", L"Sub", 26},
        };
        check(cases, false);
        // A narrow caption shortens the longer root and keeps the arrow.
        const int n = navRow(0, L"");
        const std::wstring narrow = f.FormatPairCaption(n, 120);
        EXPECT_NE(narrow.find(L" <-> "), std::wstring::npos);
        EXPECT_LT(narrow.size(), (L1 + L" <-> " + R1).size());
    }
}

TEST_F(MainTable, ANavigatorRowTakesTheTableToItsFolderAndSelectsItsFirstRow) {
    MakeOnePair();
    // Enough rows to scroll the table.
    for (int i = 0; i < 60; ++i) MakeFile(L1 + L"Many\\m" + std::to_wstring(100 + i) + L".txt", 1, kOld);
    MakeFile(L1 + L"Zlast\\y.txt", 1, kOld);
    Compare({{L1, R1}});
    Tform_Main& f = *Form;
    ASSERT_GT(f.SG1->RowCount(), f.SG1->VisibleRowCount() + 5);
    auto selectedRows = [&] {
        std::vector<int> rows;
        for (int r = 1; r <= Store().RowCount(); ++r)
            if (Store().GetRowSelected(r)) rows.push_back(r);
        return rows;
    };
    for (int n = Store().TreeRowCount() - 1; n >= 0; --n) {
        SCOPED_TRACE(WideToUtf8(Store().GetTreeRelPath(n)));
        f.SG2->SetRow(n);
        f.SG2MouseUp(TMouseButton::mbLeft, ssLeft, 2, 2);
        const int first = Store().IsTreeTopRow(n) ? 1 : Store().GetTreeFirstRow(n);
        EXPECT_EQ(f.SG1->CursorRow(), first);
        EXPECT_EQ(f.SG1->Row(), first);
        EXPECT_EQ(selectedRows(), std::vector<int>{first});
        EXPECT_FALSE(Store().IsFolderRow(first));
        // The folder's bar stands at the top, unless the table cannot scroll that far.
        const int top = std::min(std::max(1, first - 1), static_cast<int>(f.SG1->MaxTopLeft().y));
        EXPECT_EQ(f.SG1->TopRow(), top);
    }
    // Keys of the navigator move its row first, then the table follows.
    f.SG2->SetRow(0);
    SendMessageW(f.SG2->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(f.SG2->Row(), 1);
    EXPECT_EQ(f.SG1->CursorRow(), Store().GetTreeFirstRow(1));
    EXPECT_EQ(selectedRows(), std::vector<int>{Store().GetTreeFirstRow(1)});
}

// A picture of the whole window, made in the scratch folder and kept where the tests keep them.
void CapturePicture(HWND wnd, const std::wstring& scratch, const std::wstring& name) {
    const std::wstring picture = scratch + name;
    ASSERT_TRUE(CaptureWindowToBmp(wnd, picture));
    KeepPictureFile(picture, name);
}

TEST_F(MainTable, HeaderFolderBarsAndRowsPaintTheirColours) {
    MakeOnePair();
    MakeFile(L2 + L"k.txt", 1, kOld);
    MakeFile(R2 + L"k.txt", 2, kOld);
    Compare({{L1, R1}});
    Tform_Main& f = *Form;
    using K = Tform_Main;
    f.SG1->SetFocus();
    ProcessMessages();
    // A point of a cell of SG1 in the picture's client coordinates, near the cell's right edge.
    auto pixelNearRight = [&](const TWindowPicture& pic, int col, int row) {
        RECT r = f.SG1->CellRect(col, row);
        POINT pt{r.right - 3, r.top + 2};
        MapWindowPoints(f.SG1->Handle(), f.Handle(), &pt, 1);
        return pic.ClientPixel(pt.x, pt.y);
    };
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW);
    struct TCase {
        const char* Name;
        int32_t SortColumn;
        K::TColumnKind Pressed, Raised;
    };
    const TCase cases[] = {{"by name", 0, K::colNameR, K::colSizeL}, {"by size", 3, K::colSizeL, K::colNameR},
                           {"by date", 2, K::colDateR, K::colExtL}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TableSort.Column = c.SortColumn;
        f.SG1->Invalidate();
        TWindowPicture pic(f.Handle());
        EXPECT_EQ(pixelNearRight(pic, f.ColumnIndexes[c.Pressed], 0), light);
        EXPECT_EQ(pixelNearRight(pic, f.ColumnIndexes[c.Raised], 0), face);
    }
    // The test programs share one display: another one's window may have taken the focus, up to
    // the picture's own handling of messages. The focus read right after the picture is the one
    // the table painted with, as nothing in between handles a message.
    TWindowPicture pic(f.Handle());
    const bool focused = f.SG1->Focused();
    // A folder's bar runs over the whole row in the button face, past the mark column.
    const int sub = HeaderRowOf(L"Sub\\");
    for (int k : {int(K::colExtL), int(K::colM), int(K::colAttrR)})
        EXPECT_EQ(pixelNearRight(pic, f.ColumnIndexes[k], sub), face) << k;
    // A row that is not selected is on the window colour; the cursor row on the focus colour.
    const int cursor = f.SG1->CursorRow();
    ASSERT_TRUE(Store().GetRowSelected(cursor));
    const int other = cursor + 1 <= Store().RowCount() && !Store().IsFolderRow(cursor + 1) ? cursor + 1 : cursor + 2;
    ASSERT_FALSE(Store().GetRowSelected(other));
    EXPECT_EQ(pixelNearRight(pic, f.ColumnIndexes[K::colExtR], other), window);
    EXPECT_EQ(pixelNearRight(pic, f.ColumnIndexes[K::colExtR], cursor),
              ColorToRGB(focused ? FocusBackColor : clInactiveCaption));
    CapturePicture(f.Handle(), Dir.Path(), L"table_one_pair.bmp");

    f.actShowTreesCompare->Execute();
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"trees_and_table.bmp");
    // With the navigator, in list and in tree form.
    MiscCheckContainer = (MiscCheckContainer | 0x10) & ~0x20;
    f.actShowCompare->Execute();
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"table_navigator_list.bmp");
    MiscCheckContainer |= 0x20;
    f.SG2->Invalidate();
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"table_navigator_tree.bmp");
    Compare({{L1, R1}, {L2, R2}});
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"table_two_pairs_tree.bmp");
    MiscCheckContainer &= ~0x20;
    f.SG2->Invalidate();
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"table_two_pairs_list.bmp");
    f.actShowTrees->Execute();
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"trees.bmp");

    // An empty view says so across the whole table.
    ShadowGridFlag = 0;
    f.actShowCompare->Execute();
    f.BuildCompareView(Store());
    f.FillCompareTable();
    ProcessMessages();
    TWindowPicture empty(f.Handle());
    EXPECT_EQ(pixelNearRight(empty, f.ColumnIndexes[K::colDateL], 1), window);
    EXPECT_EQ(pixelNearRight(empty, f.ColumnIndexes[K::colAttrR], 1), window);
    CapturePicture(f.Handle(), Dir.Path(), L"table_empty.bmp");
}

TEST_F(MainTable, BeforeAComparisonTheNavigatorSaysSoInItsFirstColumnOnly) {
    Tform_Main& f = *Form;
    MiscCheckContainer = (MiscCheckContainer | 0x10) & ~0x20;
    f.actShowCompare->Execute();
    ProcessMessages();
    ASSERT_TRUE(f.pnlNavigator.Visible());
    ASSERT_EQ(DoRun->ScanData->TreeRowCount(), 0);
    const TWindowPicture pic(f.Handle());
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // The pixels of the first row off the window colour, from x to the navigator's right edge.
    auto written = [&](int from, int to) {
        RECT r = f.SG2->CellRect(0, 0);
        MapWindowPoints(f.SG2->Handle(), f.Handle(), reinterpret_cast<POINT*>(&r), 2);
        POINT origin{0, 0};
        MapWindowPoints(f.SG2->Handle(), f.Handle(), &origin, 1);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = origin.x + from; x < origin.x + to; ++x) n += pic.ClientPixel(x, y) != window;
        return n;
    };
    const int second = f.SG2->CellRect(1, 0).left;
    ASSERT_GT(second, 0);
    ASSERT_LT(second, f.SG2->ClientWidth());  // the second column starts inside the navigator
    EXPECT_GT(written(0, second), 0);
    // Nothing of the text in the sliver of the second column.
    EXPECT_EQ(written(second, f.SG2->ClientWidth()), 0);
    CapturePicture(f.Handle(), Dir.Path(), L"navigator_before_comparison.bmp");
}

TEST_F(MainTable, FolderRowsThatCouldNotBeReadAreWrittenInTheirOwnColour) {
    MakeOnePair();
    MakeFile(L1 + L"Locked\\l.txt", 2, kOld);
    MakeFile(R1 + L"Locked\\r.txt", 2, kOld);
    CompareWithLeftUnread(L"Locked\\");
    Tform_Main& f = *Form;
    MiscCheckContainer = (MiscCheckContainer | 0x10) & ~0x20;
    f.actShowCompare->Execute();
    f.UpdateSelectionStatus();
    ProcessMessages();
    TWindowPicture pic(f.Handle());
    // The red-brown pixels of a grid's row, in the picture.
    auto unreadPixels = [&](TDrawGrid& grid, int row) {
        RECT r = grid.CellRect(0, row);
        r.right = grid.ClientWidth();
        MapWindowPoints(grid.Handle(), f.Handle(), reinterpret_cast<POINT*>(&r), 2);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = pic.ClientPixel(x, y);
                n += GetRValue(c) > 0x70 && GetGValue(c) < 0x40 && GetBValue(c) < 0x40;
            }
        return n;
    };
    auto navRow = [&](const std::wstring& rel) {
        for (int n = 0; n < Store().TreeRowCount(); ++n)
            if (Store().GetTreeRelPath(n) == rel) return n;
        return -1;
    };
    ASSERT_GT(HeaderRowOf(L"Locked\\"), 0);
    ASSERT_GE(navRow(L"Locked\\"), 0);
    EXPECT_GT(unreadPixels(*f.SG1, HeaderRowOf(L"Locked\\")), 0);
    EXPECT_EQ(unreadPixels(*f.SG1, HeaderRowOf(L"Sub\\")), 0);
    EXPECT_GT(unreadPixels(*f.SG2, navRow(L"Locked\\")), 0);
    EXPECT_EQ(unreadPixels(*f.SG2, navRow(L"Sub\\")), 0);
    CapturePicture(f.Handle(), Dir.Path(), L"table_unread_folders.bmp");

    // With several pairs each half of the bar tells of its own side.
    MakeFile(L2 + L"k.txt", 1, kOld);
    MakeFile(R2 + L"k.txt", 2, kOld);
    CompareWithLeftUnread(L"Locked\\", {{L1, R1}, {L2, R2}});
    const TTextWidthFunc chars = [](const std::wstring& t) { return static_cast<int>(t.size()); };
    const int locked = HeaderRowOf(L"Locked\\");
    ASSERT_GT(locked, 0);
    EXPECT_EQ(f.FolderBarText(locked, 0, 10000, chars), L1 + L"Locked\\  (could not be read)");
    EXPECT_EQ(f.FolderBarText(locked, 1, 10000, chars), R1 + L"Locked\\");
    ProcessMessages();
    CapturePicture(f.Handle(), Dir.Path(), L"table_unread_folders_two_pairs.bmp");
}

TEST_F(MainTable, TheStatusBarSumsUpEachSidesFilesMarksAndSelection) {
    MakeOnePair();
    Compare({{L1, R1}});
    Tform_Main& f = *Form;
    int sub = -1;
    for (int n = 0; n < Store().TreeRowCount(); ++n)
        if (Store().GetTreeRelPath(n) == L"Sub\\") sub = n;
    ASSERT_GE(sub, 0);
    f.SG2->SetRow(sub);
    f.SG2MouseUp(TMouseButton::mbLeft, ssLeft, 2, 2);
    // Left: six files, the three single ones marked for copying; right: six files, the five newer
    // or single ones marked; on both sides Sub\a.bin selected.
    EXPECT_EQ(f.GetLeftStatusText(), SelectionSummaryText(6, 10 + 5 + 3 + 1234567 + 4 + 8, 3, 3 + 1234567 + 8, 1, 4));
    EXPECT_EQ(f.GetRightStatusText(), SelectionSummaryText(6, 10 + 7 + 42 + 100 + 4 + 9, 5, 7 + 42 + 100 + 4 + 9, 1, 4));
}

// The status panels at the window's 900 pixels: a side's long text (the unread folders come
// first) takes the room the other side's text leaves instead of being cut at the middle; short
// texts keep the middle; texts too long for the bar share it by their lengths.
TEST_F(MainTable, AStatusTextLongerThanHalfTheBarIsNotCutWhileTheOtherLeavesRoom) {
    // The right side holds nothing to tell of.
    MakeFile(L1 + L"Only.txt", 10, kOld);
    MakeFile(L1 + L"Locked\\l.txt", 2, kOld);
    DWORD code = 0;
    ASSERT_TRUE(ForceFolders(R1, code));
    CompareWithLeftUnread(L"Locked\\");
    Tform_Main& f = *Form;
    f.UpdateSelectionStatus();
    ProcessMessages();
    HWND bar = f.MainStatusBar.Handle();
    // What a text needs in the bar's font, and what the bar gives each part.
    auto textWidth = [&](const std::wstring& text) {
        HDC dc = GetDC(bar);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
        return static_cast<int>(size.cx);
    };
    auto part = [&](int i) {
        RECT r{};
        SendMessageW(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&r));
        return r;
    };
    RECT client{};
    GetClientRect(bar, &client);
    ASSERT_LT(client.right, 1000);
    const std::wstring left = f.GetLeftStatusText(), right = f.GetRightStatusText();
    ASSERT_EQ(left.rfind(L"1 unreadable folder(s), see the error log; ", 0), 0u) << WideToUtf8(left);
    ASSERT_GT(textWidth(left), client.right / 2);  // cut at the middle before
    ASSERT_LT(textWidth(left) + textWidth(right) + 40, client.right) << WideToUtf8(left) << " / " << WideToUtf8(right);
    EXPECT_GT(part(0).right - part(0).left, textWidth(left));
    EXPECT_GT(part(1).right - part(1).left, textWidth(right));
    CapturePicture(f.Handle(), Dir.Path(), L"status_long_left.bmp");

    // A hint shows in both halves: the middle again, and the texts it covered come back in
    // their room when it goes.
    f.ShowHint(L"Compare the folders");
    EXPECT_NEAR(part(0).right, client.right / 2, 2);
    f.ShowHint(L"");
    EXPECT_EQ(f.GetLeftStatusText(), left);
    EXPECT_GT(part(0).right - part(0).left, textWidth(left));

    // Both too long: each side keeps a share by its length.
    const std::wstring longer = left + L"; " + left;
    f.SetRightStatusText(longer);
    const int l = part(0).right - part(0).left, r = part(1).right - part(1).left;
    EXPECT_LT(l, textWidth(left));
    EXPECT_GT(r, l);
    EXPECT_NEAR(static_cast<double>(l) / (l + r), static_cast<double>(textWidth(left)) / (textWidth(left) + textWidth(longer)),
                0.05);
}

TEST(MainStatusSplit, TheBoundaryMovesOnlyAsFarAsATextNeeds) {
    struct TCase {
        int Width, Left, Right, Split;
    } cases[] = {
        {900, 300, 300, 450},  // both fit in their halves
        {900, 600, 200, 600},  // the left text takes the room the right leaves
        {900, 200, 600, 300},
        {900, 600, 0, 600},
        {900, 900, 0, 850},    // the other side keeps a little
        {900, 600, 600, 450},  // too long together: by their lengths
        {900, 900, 300, 675},
        {80, 500, 10, 40},     // a bar too narrow for two parts: halves
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Tform_Main::StatusSplit(c.Width, c.Left, c.Right), c.Split) << c.Width << " " << c.Left << " " << c.Right;
}

}  // namespace

// The table sets every cell's own font, colours and background mode, so the grid need not keep
// the DC's state around each cell: the picture is the same either way, focused or not.
TEST_F(MainTable, TheTablePaintsTheSameWhenTheGridLeavesEachCellsStateToIt) {
    MakeOnePair();
    MakeFile(L2 + L"k.txt", 1, kOld);
    MakeFile(R2 + L"k.txt", 2, kOld);
    Tform_Main& f = *Form;
    TBKM_DGrid& grid = *f.SG1;
    auto paint = [&] {
        const int w = grid.ClientWidth(), h = grid.ClientHeight();
        uint32_t* bits = nullptr;
        HBITMAP bmp = CreateDib32(w, h, &bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        SendMessageW(grid.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        GdiFlush();
        std::vector<uint32_t> pixels(bits, bits + static_cast<size_t>(w) * h);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
        return pixels;
    };
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::wstring, std::wstring>> Pairs;
        bool Focus;
    };
    const TCase cases[] = {{"one pair, focused", {{L1, R1}}, true},
                           {"one pair, not focused", {{L1, R1}}, false},
                           {"two pairs", {{L1, R1}, {L2, R2}}, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Compare(c.Pairs);
        if (c.Focus)
            grid.SetFocus();
        else
            f.SG2->SetFocus();
        ProcessMessages();
        // Sorted by size, so that pressed and raised headers lie side by side.
        TableSort.Column = 3;
        ASSERT_TRUE(grid.OwnerSetsCellState());
        const std::vector<uint32_t> own = paint();
        grid.SetOwnerSetsCellState(false);
        const std::vector<uint32_t> kept = paint();
        grid.SetOwnerSetsCellState(true);
        ASSERT_EQ(own.size(), kept.size());
        size_t differing = 0;
        for (size_t i = 0; i < own.size(); ++i) differing += own[i] != kept[i];
        EXPECT_EQ(differing, 0u);
    }
}
