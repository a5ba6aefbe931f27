/*
 * Runs commands and tells the clients of an action when its state changes. ExecuteCommand finds
 * the action by its id, lets OnUpdate refresh its state and then runs OnExecute. An id is the
 * first id plus the place in the list, so actions are added at the end and removed only all
 * together. The accelerator table has one entry per key, and ExecuteCommand makes up for that by
 * trying the other actions with the same shortcut.
 */
#include "ui/ZUI_Actions.h"

#include <algorithm>

void TAction::Changed() {
    // A client may rebuild itself (and so remove clients) while told.
    auto clients = FClients;
    // The copy also keeps a callback alive while it runs; a client removed halfway is still told
    // in this round.
    for (auto& c : clients) c.second();
}

bool TAction::Execute() {
    if (!FEnabled || !OnExecute) return false;
    OnExecute();
    return true;
}

void TAction::Update() {
    if (OnUpdate) OnUpdate();
}

void TAction::AddClient(const void* key, std::function<void()> changed) { FClients.emplace_back(key, std::move(changed)); }

void TAction::RemoveClient(const void* key) {
    FClients.erase(std::remove_if(FClients.begin(), FClients.end(), [key](const auto& c) { return c.first == key; }),
                   FClients.end());
}

TActionList::~TActionList() {
    if (FAccel) DestroyAcceleratorTable(FAccel);
}

TAction& TActionList::Add(const std::wstring& name) {
    FActions.push_back(std::make_unique<TAction>(name, FNextId++));
    return *FActions.back();
}

void TActionList::Clear() {
    FActions.clear();
    FNextId = FFirstId;
}

TAction* TActionList::Find(const std::wstring& name) const {
    for (auto& a : FActions)
        if (a->Name() == name) return a.get();
    return nullptr;
}

TAction* TActionList::FindById(UINT id) const {
    // With a first id of 0x8000 and three actions, 0x8002 is the last one accepted and gives index
    // 2.
    if (id < FFirstId || id >= FFirstId + FActions.size()) return nullptr;
    return FActions[id - FFirstId].get();
}

TAction* TActionList::FindByShortCut(TShortCut shortCut) const {
    if (!shortCut) return nullptr;
    for (auto& a : FActions)
        if (a->ShortCut() == shortCut) return a.get();
    return nullptr;
}

bool TActionList::ExecuteCommand(UINT id) {
    TAction* a = FindById(id);
    if (!a) return false;
    a->Update();
    if (a->Execute()) return true;
    // The accelerator table holds one command per key: a key shared by two actions reaches the
    // other one while the first cannot run.
    if (!a->ShortCut()) return false;
    for (auto& other : FActions) {
        if (other.get() == a || other->ShortCut() != a->ShortCut()) continue;
        other->Update();
        if (other->Execute()) return true;
    }
    return false;
}

void TActionList::UpdateAll() {
    for (auto& a : FActions) a->Update();
}

ACCEL ShortCutToAccel(TShortCut shortCut, UINT command) {
    ACCEL acc{};
    acc.fVirt = FVIRTKEY;
    if (shortCut & scShift) acc.fVirt |= FSHIFT;
    if (shortCut & scCtrl) acc.fVirt |= FCONTROL;
    if (shortCut & scAlt) acc.fVirt |= FALT;
    acc.key = static_cast<WORD>(shortCut & 0xFF);
    acc.cmd = static_cast<WORD>(command);
    return acc;
}

HACCEL TActionList::Accelerators() {
    if (FAccel) DestroyAcceleratorTable(FAccel);
    FAccel = nullptr;
    std::vector<ACCEL> table;
    for (auto& a : FActions) {
        // Skips an action whose shortcut an earlier one has, so the first in the list gets the
        // key.
        if (!a->ShortCut() || FindByShortCut(a->ShortCut()) != a.get()) continue;
        table.push_back(ShortCutToAccel(a->ShortCut(), a->Id()));
    }
    if (!table.empty()) FAccel = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
    return FAccel;
}
