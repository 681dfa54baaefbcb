// The scheme support layer: everything a scheme's file needs besides its own rules.
//
// How to add a scheme with the support layer
// -------------------------------------------
// 1. One source file in its family folder (schemes/<family>/BBMgr_<Name>.cpp, a header of its
//    own only when other schemes derive from it), including this header. Derive from the
//    class its Part names (BadBlockMgr, BBMgr_Skip, BBMgr_Qualcomm, a partition base ...).
// 2. Construct, the constructor and the destructor:
//        BadBlockMgr* BBMgr_Foo::Construct(BB_SCHEME_PARAMS* p)
//        { return new (ALIGNED_BUF_POOL) BBMgr_Foo(BB_SCHEME_ARGS(p), 0); }
//        BBMgr_Foo::BBMgr_Foo(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) { ...null pointers... }
//        BBMgr_Foo::~BBMgr_Foo() { ose::dbgprintf("BBMgr_Foo: dtor\n"); BlockMapsFree(m_BlockMap_p); ... }
//    Pool memory is not cleared: the constructor sets every member that is tested later.
// 3. Override only the operations the Part changes; BadBlockMgr.h says when the algorithm
//    calls each one, what its result means and what the base does.
// 4. The common pieces, as members of every scheme (BadBlockMgr.h, "Support for the
//    schemes"): SFValueGetPrivate for a required setting; BlockRangeSelect/Deselect for the
//    host's selection; BlockMapsAlloc/Lookup/Free for the per-socket maps; SkipWalk and
//    ListedBadBlocksCount over a socket's bad blocks; MarkPatternAlloc and MarkCodeForBus for
//    a special mark pattern, MarkOffsetSettingApply for a moved mark; SocketReject (with
//    REJECT_EACH, or REJECT_ONCE for a check of the project's own) to fail a socket with its
//    event-log line.
// 5. Errors: the codes and SettingRefuse / MemoryRefuse / HostMemAlloc of ErrorCodes.h; a
//    line the Part gives is a named `const u16 LINE_...` at the top of the file, any other
//    error passes __LINE__, and every error names the file in `kSrcFile`.
// 6. A partition layout: a PARTITION_VARIANT record (support/PartitionRules.h) says how the
//    variant reads, checks, selects and reports its partitions, and PartitionRules applies
//    it to the scheme's own tables. A scheme of sixteen settings-defined partitions skipped
//    per partition is the shared base PartitionSkipMgr (support/PartitionSkip.h) with two
//    records, its variant and its mark pattern, and a class of a few lines:
//        const PARTITION_VARIANT kFoo = PartitionSkipVariant("BBMgr_Foo", "QMP Partition %d Start",
//            "QMP Partition %d End", "QMP Partition %d Length", PARTITION_SHORT_SKT, kSrcFile, __LINE__);
//        const PARTITION_MARKS kFooMarks = MarksFromSettings(PARTITION_MARKS::MARKS_ENTRIES, 64,
//            PARTITION_MARKS::OFFER_ALWAYS, __LINE__);
//        BBMgr_Foo::BBMgr_Foo(BB_SCHEME_CTOR_PARAMS) : PartitionSkipMgr(BB_SCHEME_CTOR_ARGS, kFoo, kFooMarks) {}
//    with overrides only for what its Part adds (its page data, settings read after the
//    partitions', its own answers). Schemes 26, 116 and the schemes/mpf family (190, 221, ...)
//    are built so. A variant of scheme 115's v2.1 partitions takes its record from
//    QualcommMPF21Variant and adds its rules through the PartitionHooks that
//    BBMgr_QualcommMPF_21 lends the rules (scheme 298's limit areas, 316's maxima, 182's
//    partition 0 in place).
// 7. Codes: the shared cores of codes/ (HammingParity, GF(2^m), BCH, Reed-Solomon, CRC), the
//    Part's named function a thin layer on top.
// 8. The one-line registration at the end of the file (BBSchemeRegister.h), a row in the
//    registry table test, a table-driven test and a whole job (DESIGN.md, "Adding a scheme").
#ifndef SUPPORT_SCHEME_SUPPORT_H
#define SUPPORT_SCHEME_SUPPORT_H

#include "BBSchemeRegister.h"
#include "BadBlockMgr.h"
#include "ErrorCodes.h"
#include "platform/ose.h"
#include "support/PartitionRules.h"

#endif
