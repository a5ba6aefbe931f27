// Synchronisation and delete plans: the grid rows turned into lstOperation, with their totals.
#include "engine/ZANT_unit_CmpList.h"

#include <vector>

namespace {

// A directional code as seen by the left file and by the right file.
uint8_t LeftActionOf(TSyncRuleCode code) {
    switch (code) {
    // Codes run from the left file's view here: 1 copies left to right, so the left file is the
    // source. RightActionOf answers saOverwritten for the same code, and the two answers together
    // make the row's operation.
    case 1: return saCopyFrom;
    case 2: return saOverwritten;
    case 3:
    case 5: return saDelete;
    // Code 4 deletes on the right only, so it leaves the left file alone. Code 0, and values
    // without a case in either function, plan nothing on either side.
    default: return saNone;
    }
}

uint8_t RightActionOf(TSyncRuleCode code) {
    switch (code) {
    case 2: return saCopyFrom;
    case 1: return saOverwritten;
    case 4:
    case 5: return saDelete;
    default: return saNone;
    }
}

// Codes for a file without a partner have their own meaning: 2 deletes here, while in the
// directional codes 2 overwrites the left file. The same function serves both sides.
uint8_t SingleActionOf(TSyncRuleCode code) {
    return code == 1 ? saCopyFrom : code == 2 ? saDelete : saNone;
}

// Code for a paired file by its age: newer, older (the other side is newer), same time.
TSyncRuleCode AgeCode(uint8_t age, TSyncRuleCode ownNewer, TSyncRuleCode otherNewer, TSyncRuleCode sameTime) {
    // Each side calls this with its own age and with the first two codes swapped, so both files of
    // a pair should reach the same code. If the left is newer, the left call takes ownNewer and
    // the right call, seeing agOlder, takes otherNewer; both are rules.LeftNewer.
    switch (age) {
    case agNewer: return ownNewer;
    case agOlder: return otherNewer;
    case agSameTime: return sameTime;
    default: return 0;
    }
}

}  // namespace

// Seven codes of three bits each, lowest bits first; bits 21 and up are ignored. The word 0x11 is
// binary 010 001, so LeftNewer becomes 1, RightNewer becomes 2 and the other codes are 0.
TSyncRules TSyncRules::FromContainer(uint32_t word) {
    auto code = [word](int slot) { return static_cast<TSyncRuleCode>((word >> (3 * slot)) & 7); };
    TSyncRules r;
    r.LeftNewer = code(0);
    r.RightNewer = code(1);
    r.SameTime = code(2);
    r.EqualLeft = code(3);
    r.EqualRight = code(4);
    r.SingleLeft = code(5);
    r.SingleRight = code(6);
    return r;
}

namespace {

// Per folder record: 1 when what lies below it on either side is not fully known, because the
// folder, an ancestor, or the other side's counterpart of either could not be read. Empty when
// every folder was read.
std::vector<uint8_t> UncertainFolders(const TScanData& s) {
    const uint32_t n = s.lstDir.Count();
    bool any = false;
    for (uint32_t d = 0; d < n && !any; ++d) any = s.lstDir[d].Unread != 0;
    // The common case costs one scan and no allocation. A caller must test for the empty vector
    // before it indexes by folder.
    if (!any) return {};

    // Judges one folder and its counterpart only; ancestors are left to the walk below.
    auto own = [&s, n](uint32_t d) {
        const TCmpDirItem& r = s.lstDir[d];
        if (r.Unread) return true;
        if (!r.Paired) return false;
        // Partners are neighbours; the first holds its own index as PairId.
        uint32_t partner = r.PairId == static_cast<int32_t>(d) ? d + 1 : static_cast<uint32_t>(r.PairId);
        // The bound also covers a negative PairId, which becomes a huge unsigned number and fails
        // the test.
        return partner < n && s.lstDir[partner].Unread != 0;
    };
    // Three states are needed while walking, so that each folder is decided once and later walks
    // can stop at a decided ancestor.
    enum : uint8_t { kUnknown = 0, kNo = 1, kYes = 2 };
    std::vector<uint8_t> state(n, kUnknown);
    std::vector<uint32_t> chain;
    for (uint32_t d = 0; d < n; ++d) {
        // Walk up to a decided ancestor, then decide the walked chain from the top down.
        chain.clear();
        uint32_t a = d;
        while (state[a] == kUnknown) {
            chain.push_back(a);
            int32_t p = s.lstDir[a].Parent;
            // Ends the walk at a root or at a parent index out of range. The length test ends it
            // if the parent links form a ring.
            if (p < 0 || static_cast<uint32_t>(p) >= n || chain.size() > n) break;
            a = static_cast<uint32_t>(p);
        }
        // After a break the last folder is still kUnknown, so this starts as false and that folder
        // is judged by own() like the rest of the chain.
        bool above = state[a] == kYes;
        // The chain was stored child first, so it is read backwards. With the chain 7, 4, 1 and
        // only 4 unread, folder 1 becomes kNo, and 4 and 7 become kYes.
        for (size_t i = chain.size(); i-- > 0;) {
            above = above || own(chain[i]);
            state[chain[i]] = above ? kYes : kNo;
        }
    }
    // Callers test for non-zero, and kNo is 1; without this step every folder would count as
    // uncertain.
    for (uint8_t& v : state) v = v == kYes;
    return state;
}

// A delete or a replacement of a file reached through a followed link: it would change a folder
// outside what was compared, which only the link leads to.
bool ChangesThroughLink(const TScanData& s, int32_t file, uint8_t action) {
    // Reading a file through a link changes nothing behind it, so copy sources pass.
    if (action != saDelete && action != saOverwritten) return false;
    const int32_t dir = s.lstFile[static_cast<uint32_t>(file)].DirIndex;
    return dir >= 0 && static_cast<uint32_t>(dir) < s.lstDir.Count() && s.lstDir[static_cast<uint32_t>(dir)].Linked;
}

}  // namespace

// With fromMarks the row marks decide and the two allow flags limit the directions; otherwise only
// the rules count and the flags have no effect. The plan is built in a local list, so an early
// error return leaves the former lstOperation and its totals in place.
DWORD TScanData::BuildSyncList(bool fromMarks, bool allowLeftToRight, const TSyncRules& rules, bool allowRightToLeft) {
    UpdateMemoryPeak();
    const uint32_t rows = lstShadow.Count();
    TRecordList<TCmpRowItem> plan;
    if (DWORD err = plan.SetCapacity(rows ? rows : 1)) return err;

    const std::vector<uint8_t> uncertain = UncertainFolders(*this);
    const uint32_t files = lstFile.Count();
    auto fileDir = [this](int32_t f) { return lstFile[static_cast<uint32_t>(f)].DirIndex; };
    int32_t heldBack = 0;
    const TCmpRowItem* pending = nullptr;

    for (uint32_t i = 0; i < rows; ++i) {
        const TCmpRowItem& row = lstShadow[i];
        const bool hasLeft = row.LeftFile >= 0 && static_cast<uint32_t>(row.LeftFile) < files;
        const bool hasRight = row.RightFile >= 0 && static_cast<uint32_t>(row.RightFile) < files;
        // A folder header is only remembered here. It enters the plan with the first operation
        // below it, so folders without operations leave no header.
        if (row.LeftFile < 0 && row.RightFile < 0) {
            pending = &row;
            continue;
        }
        uint8_t left = saNone, right = saNone;
        if (fromMarks) {
            // A left-to-right mark on a row without a left file yields only saOverwritten on the
            // right. With no copy to replace that file, the check further down resets it to
            // saNone, so such a row never removes anything.
            if (row.Mark == mkLeftToRight && allowLeftToRight) {
                if (hasLeft) left = saCopyFrom;
                if (hasRight) right = saOverwritten;
            } else if (row.Mark == mkRightToLeft && allowRightToLeft) {
                if (hasRight) right = saCopyFrom;
                if (hasLeft) left = saOverwritten;
            }
        } else if (hasLeft != hasRight) {
            if (hasLeft) left = SingleActionOf(rules.SingleLeft);
            else right = SingleActionOf(rules.SingleRight);
        } else if (hasLeft && (row.Mark == mkEqual || row.Mark == mkEqualContent)) {
            if (rules.EqualLeft == 1) left = saDelete;
            if (rules.EqualRight == 1) right = saDelete;
        } else if (hasLeft) {
            // By the age the table shows: a pair it shows as the same time is not newer on a side.
            const TCmpFileItem& l = lstFile[static_cast<uint32_t>(row.LeftFile)];
            const TCmpFileItem& r = lstFile[static_cast<uint32_t>(row.RightFile)];
            left = LeftActionOf(AgeCode(PairAge(l.Age, l.Flags, FGridRules), rules.LeftNewer, rules.RightNewer,
                                        rules.SameTime));
            right = RightActionOf(AgeCode(PairAge(r.Age, r.Flags, FGridRules), rules.RightNewer, rules.LeftNewer,
                                          rules.SameTime));
        }
        // A file is only ever replaced by a copy that the plan makes.
        if (left == saOverwritten && right != saCopyFrom) left = saNone;
        if (right == saOverwritten && left != saCopyFrom) right = saNone;
        // Must come before the two hold-back checks, so that only rows with a real operation are
        // counted as held back.
        if (left == saNone && right == saNone) continue;

        // Below an unread folder a file can look single or outdated just because its counterpart
        // was not seen. The whole row is held, even if only one side is uncertain.
        if (!uncertain.empty() && ((hasLeft && uncertain[static_cast<uint32_t>(fileDir(row.LeftFile))]) ||
                                   (hasRight && uncertain[static_cast<uint32_t>(fileDir(row.RightFile))]))) {
            ++heldBack;
            continue;
        }
        // One side behind a link drops the whole row, because a copy and its overwrite belong
        // together. BuildDeleteList instead drops just the side concerned.
        if ((hasLeft && ChangesThroughLink(*this, row.LeftFile, left)) ||
            (hasRight && ChangesThroughLink(*this, row.RightFile, right))) {
            ++heldBack;
            continue;
        }
        if (pending) {
            TCmpRowItem header = *pending;
            // In a plan row Kind is the left action and Selected the right one. The header's grid
            // values would be read as actions, so both are cleared.
            header.Kind = saNone;
            header.Selected = saNone;
            if (DWORD err = plan.Add(header, kRecordStep)) return err;
            pending = nullptr;
        }
        TCmpRowItem p{};
        p.Dir = row.Dir;
        p.Flags = static_cast<uint16_t>(row.Flags & ~rfPersonMark);
        // Kind is taken by the left action here, so the comparison kind of the grid row moves to
        // Mark.
        p.Mark = row.Kind;
        // A side without an action gets -1 even if its file exists, so a plan row names only the
        // files it acts on.
        p.LeftDir = left ? fileDir(row.LeftFile) : -1;
        p.LeftFile = left ? row.LeftFile : -1;
        p.RightDir = right ? fileDir(row.RightFile) : -1;
        p.RightFile = right ? row.RightFile : -1;
        p.Kind = left;
        p.Selected = right;
        if (DWORD err = plan.Add(p, kRecordStep)) return err;
    }
    plan.SetCapacity(plan.Count() + 1);
    lstOperation = std::move(plan);
    CalcPlanTotals();
    // Set last, since CalcPlanTotals carries over the count it finds, which belongs to the plan
    // before.
    PlanTotals.HeldBackCount = heldBack;
    return 0;
}

// Works from the selected rows alone; marks and rules play no part, and no folder headers are
// added.
DWORD TScanData::BuildDeleteList(bool left, bool right) {
    ClearPlanTotals();
    // A delete plan that cannot be built leaves none: nothing may carry out the plan before it.
    lstOperation = TRecordList<TCmpRowItem>();
    UpdateMemoryPeak();
    const uint32_t rows = lstShadow.Count();
    TRecordList<TCmpRowItem> plan;
    if (DWORD err = plan.SetCapacity(rows ? rows : 1)) return err;
    const uint32_t files = lstFile.Count();
    int32_t heldBack = 0;
    for (uint32_t i = 0; i < rows; ++i) {
        const TCmpRowItem& row = lstShadow[i];
        // A selected header row also passes here, but it has no files and is dropped by the next
        // check.
        if (row.Selected != 1) continue;
        bool l = left && row.LeftFile >= 0 && static_cast<uint32_t>(row.LeftFile) < files;
        bool r = right && row.RightFile >= 0 && static_cast<uint32_t>(row.RightFile) < files;
        if (!l && !r) continue;
        const bool lHeld = l && ChangesThroughLink(*this, row.LeftFile, saDelete);
        const bool rHeld = r && ChangesThroughLink(*this, row.RightFile, saDelete);
        // Counts files, not rows as BuildSyncList does: a row with both files behind links adds 2.
        heldBack += lHeld + rHeld;
        l = l && !lHeld;
        r = r && !rHeld;
        if (!l && !r) continue;
        TCmpRowItem p{};
        p.Dir = row.Dir;
        p.LeftDir = l ? lstFile[static_cast<uint32_t>(row.LeftFile)].DirIndex : -1;
        p.LeftFile = l ? row.LeftFile : -1;
        p.RightDir = r ? lstFile[static_cast<uint32_t>(row.RightFile)].DirIndex : -1;
        p.RightFile = r ? row.RightFile : -1;
        p.Kind = l ? saDelete : saNone;
        p.Selected = r ? saDelete : saNone;
        if (DWORD err = plan.Add(p, kRecordStep)) return err;
    }
    plan.SetCapacity(plan.Count() + 1);
    lstOperation = std::move(plan);
    CalcPlanTotals();
    PlanTotals.HeldBackCount = heldBack;
    return 0;
}

void TScanData::ClearPlanTotals() { PlanTotals = TSyncPlanTotals{}; }

// Recomputes everything from lstOperation except HeldBackCount, which cannot be derived from the
// plan because held rows are not in it.
void TScanData::CalcPlanTotals() {
    TSyncPlanTotals& t = PlanTotals;
    const int32_t heldBack = t.HeldBackCount;
    t = TSyncPlanTotals{};
    t.HeldBackCount = heldBack;
    const uint32_t files = lstFile.Count();
    auto count = [&](int32_t file, uint8_t action, int32_t* counts[3], uint64_t* bytes[3]) {
        if (file < 0 || static_cast<uint32_t>(file) >= files) return;
        // The slot order copy, delete, overwrite must match the pointer arrays below.
        int slot = action == saCopyFrom ? 0 : action == saDelete ? 1 : action == saOverwritten ? 2 : -1;
        if (slot < 0) return;
        ++*counts[slot];
        *bytes[slot] += lstFile[static_cast<uint32_t>(file)].Size;
    };
    int32_t* leftCounts[3] = {&t.CopyFromLeftCount, &t.DeleteLeftCount, &t.OverwriteLeftCount};
    uint64_t* leftBytes[3] = {&t.CopyFromLeftBytes, &t.DeleteLeftBytes, &t.OverwriteLeftBytes};
    int32_t* rightCounts[3] = {&t.CopyFromRightCount, &t.DeleteRightCount, &t.OverwriteRightCount};
    uint64_t* rightBytes[3] = {&t.CopyFromRightBytes, &t.DeleteRightBytes, &t.OverwriteRightBytes};
    for (const TCmpRowItem& p : lstOperation) {
        count(p.LeftFile, p.Kind, leftCounts, leftBytes);
        count(p.RightFile, p.Selected, rightCounts, rightBytes);
    }
    // An overwritten file is subtracted because its copy was already added. Three copies from the
    // right, one of them replacing a left file, plus one left delete give 3 - 1 - 1 = 1 file more.
    t.LeftFileChange = t.CopyFromRightCount - t.DeleteLeftCount - t.OverwriteLeftCount;
    t.RightFileChange = t.CopyFromLeftCount - t.DeleteRightCount - t.OverwriteRightCount;
    // The unsigned result wraps when more goes than comes, and the cast makes it negative again:
    // 100 bytes in and 300 out give -200.
    t.LeftByteChange = static_cast<int64_t>(t.CopyFromRightBytes - t.DeleteLeftBytes - t.OverwriteLeftBytes);
    t.RightByteChange = static_cast<int64_t>(t.CopyFromLeftBytes - t.DeleteRightBytes - t.OverwriteRightBytes);
}
