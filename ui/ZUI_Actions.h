// Actions: one command with one caption, hint, shortcut, image, help context and one enabled and
// checked state, shared by every menu item and tool button bound to it. An action list owns the
// actions, gives each a command id and builds the accelerator table from their shortcuts.
#pragma once

#include "ui/ZUI_Menus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAction {
public:
    TAction(std::wstring name, UINT id) : FName(std::move(name)), FId(id) {}
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    const std::wstring& Name() const { return FName; }
    UINT Id() const { return FId; }  // the WM_COMMAND id of its menu items and accelerators

    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& caption) { Set(FCaption, caption); }
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& hint) { Set(FHint, hint); }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut shortCut) {
        if (shortCut == FShortCut) return;
        FShortCut = shortCut;
        ++FShortCutRevision;
    }
    // Counts the changes of any action's shortcut: an accelerator table built from actions is out
    // of date once it has moved.
    static uint32_t ShortCutRevision() { return FShortCutRevision; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index) { Set(FImageIndex, index); }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int id) { FHelpContext = id; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { Set(FEnabled, value); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { Set(FChecked, value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { Set(FVisible, value); }
    intptr_t Tag = 0;

    // Runs OnExecute when the action is enabled and has one; false otherwise.
    bool Execute();
    // Runs OnUpdate, if any.
    void Update();

    std::function<void()> OnExecute;
    std::function<void()> OnUpdate;

    // Clients (tool buttons) learn of every change of what they show; a client removes itself
    // with the key it registered under.
    void AddClient(const void* key, std::function<void()> changed);
    void RemoveClient(const void* key);

private:
    // A change of what the clients show tells them.
    template <class T>
    void Set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Changed();
    std::wstring FName;
    UINT FId;
    std::wstring FCaption, FHint;
    TShortCut FShortCut = 0;
    static inline uint32_t FShortCutRevision = 0;
    int FImageIndex = -1;
    int FHelpContext = 0;
    bool FEnabled = true, FChecked = false, FVisible = true;
    std::vector<std::pair<const void*, std::function<void()>>> FClients;
};

class TActionList {
public:
    // Command ids start at firstId, one per action in the order they are added.
    explicit TActionList(UINT firstId = 0x8000) : FNextId(firstId), FFirstId(firstId) {}
    ~TActionList();
    TActionList(const TActionList&) = delete;
    TActionList& operator=(const TActionList&) = delete;

    TAction& Add(const std::wstring& name);
    // Frees every action; ids start at the first one again.
    void Clear();
    int Count() const { return static_cast<int>(FActions.size()); }
    TAction& Action(int index) const { return *FActions[static_cast<size_t>(index)]; }
    TAction* Find(const std::wstring& name) const;
    TAction* FindById(UINT id) const;
    TAction* FindByShortCut(TShortCut shortCut) const;

    // Updates and executes the action of the command id; when it cannot run, another action with
    // the same shortcut that can. False when none ran.
    bool ExecuteCommand(UINT id);
    // OnUpdate of every action.
    void UpdateAll();

    // An accelerator table of every shortcut (the first action of a shortcut wins); owned here and
    // rebuilt on each call.
    HACCEL Accelerators();

    HIMAGELIST Images() const { return FImages; }  // not owned
    void SetImages(HIMAGELIST images) { FImages = images; }

private:
    std::vector<std::unique_ptr<TAction>> FActions;
    UINT FNextId;
    UINT FFirstId;
    HACCEL FAccel = nullptr;
    HIMAGELIST FImages = nullptr;
};

// The ACCEL flags and key of a shortcut.
ACCEL ShortCutToAccel(TShortCut shortCut, UINT command);
