// Static registration of a scheme unit. Each scheme source file ends with one line:
//
//     BB_SCHEME_REGISTER(1, "Skip Bad Blocks", BBMgr_Skip, BBMgr_Skip);
//
// giving the unique ID (the value of "Bad block handling type"), the display name, the unit's
// own name (shown as its file in the registry listing) and the class whose Construct builds
// the scheme. A unit that only registers a further ID for an existing class names that class.
// The unit's statics and its query function stay private to the unit; its static
// initialiser hands the query function to the registry at start-up.
#ifndef BB_SCHEME_REGISTER_H
#define BB_SCHEME_REGISTER_H

#include "BadBlockMgr.h"

#define BB_SCHEME_REGISTER(ID, NAME, UNIT, CLASS)                                                              \
    static const char* const _BBSchemeName = NAME;                                                            \
    static const char* const _BBFileName = "..\\" #UNIT;                                                      \
    static const int _BBUniqueID = ID;                                                                        \
    static const BadBlockMgr::BBSchemeCtor _fpBBSchemeCtr = &CLASS::Construct;                                \
    static bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E question, void** answer)                        \
    {                                                                                                         \
        return BBSchemeQueryAnswer(question, answer, _BBSchemeName, _BBFileName, _BBUniqueID, _fpBBSchemeCtr); \
    }                                                                                                         \
    [[maybe_unused]] static const int _BBDummy = BadBlockMgr::AddBBScheme(QueryBBScheme)

#endif
