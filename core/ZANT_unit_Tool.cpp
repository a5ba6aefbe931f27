/*
 * Keeps the lists behind a customisable toolbar and turns the current one into a plan of buttons
 * for the control. Moving, adding and exchanging entries changes the lists only; the control gets
 * new buttons when RebuildButtons runs, directly or through ResetToDefault. Registering commands
 * or editing the current list with AddCurrent and ClearCurrent leaves the available list as it
 * was, so RebuildAvailable has to follow.
 */
#include "core/ZANT_unit_Tool.h"

#include <algorithm>
#include <utility>

namespace {

// The sign is tested before the cast, which would turn -1 into a huge index.
bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

// The toolbar is held by reference and must outlive the model.
TTool::TTool(TToolBarLink& toolbar, TToolCatalogue catalogue)
    : ShowCaptions(toolbar.GetShowCaptions()), FToolBar(toolbar), FCatalogue(std::move(catalogue)) {}

int32_t TTool::CurrentId(int index) const { return InRange(index, FCurrent.size()) ? FCurrent[index] : -1; }

bool TTool::IsCurrent(int32_t id) const { return std::find(FCurrent.begin(), FCurrent.end(), id) != FCurrent.end(); }

std::wstring TTool::CaptionOf(int32_t id, int32_t& imageIndex) const {
    TToolButtonInfo info = FCatalogue(id);
    imageIndex = info.ImageIndex;
    return info.Action ? info.ActionCaption : info.Caption;
}

std::wstring TTool::AvailableCaption(int index, int32_t& imageIndex) const {
    imageIndex = -1;
    if (!InRange(index, FAvailable.size())) return L"??";
    return CaptionOf(FAvailable[index], imageIndex);
}

std::wstring TTool::CurrentCaption(int index, int32_t& imageIndex) const {
    imageIndex = -1;
    if (!InRange(index, FCurrent.size())) return L"??";
    return CaptionOf(FCurrent[index], imageIndex);
}

void TTool::SortAvailable() { std::sort(FAvailable.begin(), FAvailable.end()); }

// Sorting can move entries, so an index taken earlier may now mean another id.
int TTool::IndexOfAvailable(int32_t id) {
    SortAvailable();
    auto it = std::find(FAvailable.begin(), FAvailable.end(), id);
    return it == FAvailable.end() ? -1 : static_cast<int>(it - FAvailable.begin());
}

void TTool::RebuildAvailable() {
    FAvailable.clear();
    FAvailable.push_back(SeparatorId);
    for (int32_t id : FRegistered) {
        // The registered list names the separator too; it is listed once.
        if (id == SeparatorId || IsCurrent(id)) continue;
        // An id registered twice is still listed once.
        if (std::find(FAvailable.begin(), FAvailable.end(), id) == FAvailable.end()) FAvailable.push_back(id);
    }
    SortAvailable();
}

// The order matters: RebuildAvailable leaves out what FCurrent holds, so the defaults must be in
// place first.
void TTool::ResetToDefault() {
    FCurrent = FDefault;
    RebuildAvailable();
    RebuildButtons();
}

std::vector<TToolButtonPlan> TTool::PlanButtons(bool& autoSize) const {
    std::vector<TToolButtonPlan> plan;
    plan.reserve(FCurrent.size());
    autoSize = false;
    for (int32_t id : FCurrent) {
        TToolButtonPlan b;
        b.Info = FCatalogue(id);
        // A drop-down button gets neither AutoSize nor a fixed width.
        b.AutoSize = b.Info.Style == tbsButton || b.Info.Style == tbsCheck;
        if (b.Info.Style == tbsSeparator)
            b.Width = 8;
        else
            autoSize = true;  // a toolbar of separators only would shrink to nothing
        plan.push_back(std::move(b));
    }
    return plan;
}

void TTool::RebuildButtons() {
    bool autoSize = false;
    std::vector<TToolButtonPlan> plan = PlanButtons(autoSize);
    FToolBar.RebuildButtons(plan, autoSize);
}

int TTool::MoveToCurrent(int availableIndex, int currentIndex) {
    if (!InRange(availableIndex, FAvailable.size())) return currentIndex;
    int32_t id = FAvailable[availableIndex];
    // With three entries shown, -1 becomes 3 and the new one goes to the end.
    if (!InRange(currentIndex, FCurrent.size())) currentIndex = static_cast<int>(FCurrent.size());
    FCurrent.insert(FCurrent.begin() + currentIndex, id);
    if (id != SeparatorId) FAvailable.erase(FAvailable.begin() + availableIndex);
    return currentIndex;
}

int TTool::MoveToAvailable(int currentIndex, int availableIndex) {
    if (!InRange(currentIndex, FCurrent.size())) return availableIndex;
    int32_t id = FCurrent[currentIndex];
    FCurrent.erase(FCurrent.begin() + currentIndex);
    if (id != SeparatorId) {
        // The list is sorted right after, so where it goes in first does not matter.
        FAvailable.push_back(id);
    }
    // For a separator this finds the one that RebuildAvailable put in the list.
    return IndexOfAvailable(id);
}

void TTool::ExchangeCurrent(int a, int b) {
    if (InRange(a, FCurrent.size()) && InRange(b, FCurrent.size())) std::swap(FCurrent[a], FCurrent[b]);
}

// The target is the entry's final position: moving 0 to 2 in A B C D gives B C A D. The last index
// stays valid after the erase, as inserting at the end is allowed.
void TTool::MoveCurrent(int from, int to) {
    if (!InRange(from, FCurrent.size()) || !InRange(to, FCurrent.size())) return;
    int32_t id = FCurrent[from];
    FCurrent.erase(FCurrent.begin() + from);
    FCurrent.insert(FCurrent.begin() + to, id);
}

void TTool::SetShowCaptions(bool show) {
    ShowCaptions = show;
    FToolBar.SetShowCaptions(show);
    // A tiny size makes the toolbar size its buttons anew for the changed captions.
    FToolBar.SetButtonSize(2, 2);
}
