// The visibility filter bar over the comparison table: seven show buttons, one per show bit, and
// the combo box (and the Show menu) of named presets of the date mode or of the content mode.
// A preset sets the buttons; pressed buttons select the preset they make, or "Custom".
#include "app/ZANT_form_Main.h"

#include "app/ZANT_form_Main_TableText.h"
#include "app/ZANT_unit_Environment.h"
#include "core/ZANT_unit_Language.h"

#include <algorithm>

namespace {

bool ContentModeOn() { return (ComparisonRules & 0x20) != 0; }

constexpr int32_t KButtonBits[Tform_Main::VisibilityButtonCount] = {
    vbLeft, vbRight, vbEqual, vbDuplicates, vbSingles, vbEqualContent, vbUnequalContent};

// The buttons in the order they stand on the bar.
constexpr int KBarOrder[] = {Tform_Main::btnShowLeft,    Tform_Main::btnShowEqual,          Tform_Main::btnShowRight,
                             Tform_Main::btnShowSingles, Tform_Main::btnShowDuplicates,     Tform_Main::btnShowEqualByContent,
                             Tform_Main::btnShowUnequalByContent};

constexpr TShortCut KEqualShortCut = ShortCut('E', scAlt);

// The presets of a mode are consecutive entries of the language table.
constexpr int32_t KDateFirst = 1, KDateLast = 21, KContentFirst = 101, KContentLast = 122;
static_assert(static_cast<int>(TLang::Vis_Custom) - static_cast<int>(TLang::Vis_AllFiles) == KDateLast - KDateFirst);
static_assert(static_cast<int>(TLang::VisCnt_Custom) - static_cast<int>(TLang::VisCnt_AllFiles) ==
              KContentLast - KContentFirst);

int32_t& CurrentPreset(bool content) { return content ? CntVisibilityFilterIndex : VisibilityFilterIndex; }

}  // namespace

// ---------------------------------------------------------------- presets and show bits

int32_t VisibilityPresetBits(bool content, int32_t preset, int32_t flag, int32_t rules) {
    constexpr int32_t contentBits = vbEqualContent | vbUnequalContent;
    int32_t bits = vbLeft | vbRight | vbEqual | vbDuplicates | vbSingles | (content ? contentBits : flag & contentBits);
    const bool s = rules & 0x01, t = rules & 0x02, a = rules & 0x04;
    auto set = [&](int32_t bit, bool down) { bits = down ? bits | bit : bits & ~bit; };
    auto up = [&](int32_t bit) { bits &= ~bit; };
    // The content presets follow the date presets one for one, with 106 added after 105.
    int32_t id = preset;
    if (content) {
        if (preset == 106) {
            up(vbLeft | vbEqual | vbRight | vbSingles | vbUnequalContent);
            return bits;
        }
        id = preset <= 105 ? preset - 100 : preset - 101;
    }
    const int32_t ec = content ? vbEqualContent : 0, uc = content ? vbUnequalContent : 0;
    switch (id) {
        case 2: up(vbEqual | ec); break;
        case 3: up(vbLeft); break;
        case 4: up(vbRight); break;
        case 5: up(vbLeft | vbRight | vbSingles | uc); break;
        case 6: up(vbEqual | vbSingles | ec); break;
        case 7: up(vbEqual | vbRight | ec); break;
        case 8: up(vbLeft | vbEqual | ec); break;
        case 9: up(vbEqual | vbRight | vbDuplicates | ec | uc); break;
        case 10: up(vbLeft | vbEqual | vbDuplicates | ec | uc); break;
        case 11:
            up(vbEqual | vbDuplicates);
            bits = (bits & ~contentBits) | (flag & contentBits);
            break;
        case 12: up(vbSingles); break;
        case 13: set(vbLeft | vbRight, t || a), up(vbSingles); break;
        case 14: set(vbLeft | vbRight, s || a), up(vbSingles); break;
        case 15:
            set(vbLeft | vbRight, s || t || a), set(vbEqual, !s), up(vbSingles);
            if (content) set(contentBits, !s);
            break;
        case 16: set(vbLeft | vbRight, s || t || a), set(vbEqual, !t), up(vbSingles); break;
        case 17: set(vbLeft, s || t || a), up(vbRight), set(vbEqual, !t), up(vbSingles); break;
        case 18: up(vbLeft), set(vbRight, s || t || a), set(vbEqual, !t), up(vbSingles); break;
        case 19: set(vbRight, s || t || a), set(vbEqual, !t), up(vbSingles); break;
        case 20: set(vbLeft, s || t || a), set(vbEqual, !t), up(vbSingles); break;
        case 21: {
            const int32_t kept = vbLeft | vbEqual | vbRight | vbSingles | vbDuplicates | (content ? contentBits : 0);
            bits = (bits & ~kept) | (flag & kept);
            break;
        }
        default: break;  // 1 and any id not in the list: all down
    }
    return bits;
}

int32_t VisibilityPresetOf(bool content, int32_t flag) {
    if (!content) {
        switch (flag & 0x1F) {
            case 31: return 1;
            case 27: return 2;
            case 30: return 3;
            case 29: return 4;
            case 12: return 5;
            case 11: return 6;
            case 25: return 7;
            case 26: return 8;
            case 17: return 9;
            case 18: return 10;
            case 19: return 11;
            case 15: return 12;
            default: return 21;
        }
    }
    // Some presets let the left and right buttons (0x03) or the content buttons (0xC0) be either way.
    switch (flag) {
        case 223: return 101;
        case 155: return 102;
        case 222: return 103;
        case 221: return 104;
        case 72: return 106;
        case 153: return 108;
        case 154: return 109;
        default: break;
    }
    switch (flag & ~0x03) {
        case 76: return 105;
        case 136: return 107;
        case 204: return 113;
        default: break;
    }
    switch (flag & ~0xC0) {
        case 17: return 110;
        case 18: return 111;
        case 19: return 112;
        default: return 122;
    }
}

// ---------------------------------------------------------------- the lists and the bar

void Tform_Main::BuildVisibilityFilterLists() {
    DateFilterItems.clear();
    ContentFilterItems.clear();
    for (int32_t id = KDateFirst; id <= KDateLast; ++id)
        DateFilterItems.push_back({Lang(static_cast<TLang>(static_cast<int>(TLang::Vis_AllFiles) + id - KDateFirst)), id});
    for (int32_t id = KContentFirst; id <= KContentLast; ++id)
        ContentFilterItems.push_back(
            {Lang(static_cast<TLang>(static_cast<int>(TLang::VisCnt_AllFiles) + id - KContentFirst)), id});
}

void Tform_Main::FillVisibilityFilterMenus(bool content) {
    // Wide enough for the longest caption of either mode, so the bar keeps its size across a switch.
    // Measured in the box's font without its window: making it at start would make every window
    // around it before the layout, and move them all after.
    int width = 0;
    {
        const TTextMeasure measure(cmbVisibilityFilter.Font());
        for (const auto* list : {&DateFilterItems, &ContentFilterItems})
            for (const TVisibilityFilterItem& item : *list) width = std::max(width, measure.Width(item.Caption + L"Www"));
    }
    cmbVisibilityFilter.SetItemHeight(lblUsage.Height() + 2);
    if (width > 0 && width != VisibilityComboWidth) {
        VisibilityComboWidth = width;
        cmbVisibilityFilter.SetDroppedWidth(width);
        LayoutVisibilityBar();
    }

    TMenuItem& menu = pupShow.Items();
    const auto& list = content ? ContentFilterItems : DateFilterItems;
    std::vector<std::wstring> captions;
    std::vector<int32_t> ids;
    const int32_t current = CurrentPreset(content);
    int selected = -1;
    for (const TVisibilityFilterItem& record : list) {
        if (record.Id == current) selected = static_cast<int>(captions.size());
        captions.push_back(record.Caption);
        ids.push_back(record.Id);
    }
    // The same words in the same order (the language applied again): the lists stay as they are.
    if (captions != cmbVisibilityFilter.Items() || ids != VisibilityComboIds ||
        static_cast<size_t>(menu.Count()) != captions.size()) {
        menu.Clear();
        for (size_t i = 0; i < captions.size(); ++i) {
            TMenuItem& item = menu.Add();
            item.SetCaption(captions[i]);
            item.Tag = ids[i];
            item.OnClick = [this, &item] { VisibilityFilterMenuClick(item); };
        }
        VisibilityComboIds = std::move(ids);
        cmbVisibilityFilter.SetItems(captions);
    }
    if (cmbVisibilityFilter.ItemIndex() != selected) cmbVisibilityFilter.SetItemIndex(selected);
}

void Tform_Main::LayoutVisibilityBar() {
    // The buttons are measured by their window; the bar is laid out again once it is made.
    if (!tbVisFiltersButtons.HandleAllocated() || FLayingOutVisibilityBar) return;
    FLayingOutVisibilityBar = true;
    const SIZE buttons = tbVisFiltersButtons.IdealSize();
    const int comboHeight = cmbVisibilityFilter.BoxHeight();
    const int barHeight = std::max<int>(comboHeight + 1, buttons.cy) + 1;
    pnlVisibilityFilter.SetHeight(barHeight);
    tbVisFiltersButtons.SetBounds(0, (pnlVisibilityFilter.Height() - buttons.cy) / 2, buttons.cx, buttons.cy);
    // A narrow tool row takes width from the closed box only; its list stays wide enough for every caption.
    int width = cmbVisibilityFilter.Width();
    if (VisibilityComboWidth > 0) {
        const int room = pnlTableToolHolder.ClientWidth() - (tlbTable.Visible() ? tlbTable.Width() : 0) - buttons.cx - 4;
        width = std::clamp(room, std::min(VisibilityComboWidth, 80), VisibilityComboWidth);
    }
    cmbVisibilityFilter.SetBounds(buttons.cx + 2, 1, width, cmbVisibilityFilter.Height());
    pnlVisibilityFilter.SetWidth(cmbVisibilityFilter.Left() + cmbVisibilityFilter.Width() + 2);
    // The tool row is as high as the table's bar or this one needs.
    pnlTableToolHolder.SetHeight(std::max<int>({tlbTable.IdealSize().cy, barHeight, 22}) + 2);
    FLayingOutVisibilityBar = false;
}

TAction* Tform_Main::VisibilityButtonAction(int button) const {
    switch (button) {
        case btnShowLeft: return actFromLeft;
        case btnShowRight: return actFromRight;
        case btnShowEqual: return ContentModeOn() ? actEqualContent : actEqual;
        case btnShowDuplicates: return actDuplicates;
        case btnShowSingles: return actSingles;
        case btnShowEqualByContent: return actEqualContentOnly;
        case btnShowUnequalByContent: return actUnequalContent;
        default: return nullptr;
    }
}

// ---------------------------------------------------------------- buttons

void Tform_Main::SetVisibilityButton(int button, bool down) {
    TVisibilityButtonState& b = VisibilityButtons[static_cast<size_t>(button)];
    if (b.Down != down) {
        b.Down = down;
        b.Tag = down ? 10 : 0;
    }
    // The actions show the down state on the bar and in the menus; both equal actions stand for
    // the one equal button.
    if (button == btnShowEqual) {
        actEqual->SetChecked(down);
        actEqualContent->SetChecked(down);
    } else {
        VisibilityButtonAction(button)->SetChecked(down);
    }
}

void Tform_Main::InitVisibilityButtons() {
    for (int b = 0; b < VisibilityButtonCount; ++b) {
        VisibilityButtons[static_cast<size_t>(b)] = {};
        SetVisibilityButton(b, (ShadowGridFlag & KButtonBits[b]) != 0);
    }
    UpdateContentActions();
    FillVisibilityFilterMenus(ContentModeOn());
    ApplyVisibilityFilter(false);
}

void Tform_Main::UpdateContentActions() {
    const bool content = ContentModeOn();
    const bool on = content && actFromLeft->Enabled();
    for (TAction* a : {actEqualContentOnly, actUnequalContent, actEqualContent}) a->SetEnabled(on);
    pnlVisibilityFilter.SetHelpContext(content ? 240 : 230);
    actEqual->SetShortCut(content ? 0 : KEqualShortCut);
    actEqualContent->SetShortCut(content ? KEqualShortCut : 0);
    // The equal button changes its action; its down state is the same for both.
    TAction* equal = VisibilityButtonAction(btnShowEqual);
    bool current = tbVisFiltersButtons.ButtonCount() == VisibilityButtonCount;
    for (int i = 0; current && i < VisibilityButtonCount; ++i)
        current = tbVisFiltersButtons.Button(i).Action == VisibilityButtonAction(KBarOrder[i]);
    if (current) return;
    std::vector<TToolButton> buttons;
    for (int b : KBarOrder) {
        TToolButton button;
        button.Action = b == btnShowEqual ? equal : VisibilityButtonAction(b);
        button.Kind = TToolButtonKind::tbkCheck;
        buttons.push_back(std::move(button));
    }
    tbVisFiltersButtons.SetButtons(std::move(buttons));
}

// ---------------------------------------------------------------- preset -> buttons -> preset

void Tform_Main::ApplyVisibilityFilter(bool rebuild) {
    const bool content = ContentModeOn();
    const int32_t bits = VisibilityPresetBits(content, CurrentPreset(content), ShadowGridFlag, ComparisonRules);
    int32_t flag = 0;
    for (int b = 0; b < VisibilityButtonCount; ++b) {
        SetVisibilityButton(b, (bits & KButtonBits[b]) != 0);
        if (VisibilityButtons[static_cast<size_t>(b)].Down) flag |= KButtonBits[b];
    }
    ShadowGridFlag = flag;
    if (!rebuild) return;
    SG1->ClearMarkState();
    // The view is rebuilt from the store, which a running job may be using.
    if (DoRun && !StoreBusy()) {
        BuildCompareView(*DoRun->ScanData);
        FillCompareTable();
        SyncNavigatorRow();
    }
    UpdateActions();
}

void Tform_Main::ApplyVisibilityButtons() {
    int32_t flag = 0;
    for (int b = 0; b < VisibilityButtonCount; ++b)
        if (VisibilityButtons[static_cast<size_t>(b)].Down) flag |= KButtonBits[b];
    ShadowGridFlag = flag;
    const bool content = ContentModeOn();
    const int32_t preset = VisibilityPresetOf(content, flag);
    int32_t& current = CurrentPreset(content);
    if (preset != current) {
        const auto at = std::find(VisibilityComboIds.begin(), VisibilityComboIds.end(), preset);
        cmbVisibilityFilter.SetItemIndex(at == VisibilityComboIds.end() ? -1 : static_cast<int>(at - VisibilityComboIds.begin()));
        current = preset;
    }
    if (!DoRun || StoreBusy()) return;
    DoRun->ScanData->RememberRow(SG1->CursorRow() - 1);
    BuildCompareView(*DoRun->ScanData);
    FillCompareTable();
    SyncNavigatorRow();
}

void Tform_Main::actArrowsExecute(TAction* action) {
    int button = -1;
    for (int b = 0; b < VisibilityButtonCount; ++b)
        if (VisibilityButtonAction(b) == action || (b == btnShowEqual && (action == actEqual || action == actEqualContent)))
            button = b;
    if (button < 0) return;
    const bool down = VisibilityButtons[static_cast<size_t>(button)].Tag != 10;
    SetVisibilityButton(button, down);
    ApplyVisibilityButtons();
}

// ---------------------------------------------------------------- the combo box and the Show menu

void Tform_Main::cmbVisibilityFilterChange() {
    const int index = cmbVisibilityFilter.ItemIndex();
    if (index < 0 || static_cast<size_t>(index) >= VisibilityComboIds.size()) return;
    const int32_t id = VisibilityComboIds[static_cast<size_t>(index)];
    int32_t& current = CurrentPreset(ContentModeOn());
    if (id == current) return;
    current = id;
    ApplyVisibilityFilter(true);
}

void Tform_Main::VisibilityFilterMenuClick(const TMenuItem& item) {
    if (item.Tag == CurrentPreset(ContentModeOn())) return;
    const auto at = std::find(VisibilityComboIds.begin(), VisibilityComboIds.end(), static_cast<int32_t>(item.Tag));
    if (at == VisibilityComboIds.end()) return;
    cmbVisibilityFilter.SetItemIndex(static_cast<int>(at - VisibilityComboIds.begin()));
    cmbVisibilityFilterChange();
}

void Tform_Main::InitVisibilityBar() {
    cmbVisibilityFilter.SetOwnerDraw(true);
    cmbVisibilityFilter.OnDrawItem = [this](int index, HDC dc, const RECT& rect, UINT state) {
        DrawComboItem(cmbVisibilityFilter.Handle(), index, dc, rect, state);
    };
    cmbVisibilityFilter.OnChange = [this] { cmbVisibilityFilterChange(); };
    pnlTableToolHolder.OnResize = [this] { LayoutVisibilityBar(); };
    // Its window made (sized to its buttons), or its buttons changed.
    tbVisFiltersButtons.OnResize = [this] { LayoutVisibilityBar(); };
    BuildVisibilityFilterLists();
    InitVisibilityButtons();
}
