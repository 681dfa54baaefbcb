// The base of the test schemes that place blocks as the skip scheme does, except the logical
// blocks a test sends elsewhere: each such block goes to the physical block the test names
// for each DUT.
#ifndef TESTS_COMMON_PLACED_SKIP_H
#define TESTS_COMMON_PLACED_SKIP_H

#include "BBMgr_Skip.h"

#include <map>
#include <vector>

namespace testcommon {

// Logical block -> physical block per DUT.
typedef std::map<u32, std::vector<u32>> BlockPlaces;

class PlacedSkip : public BBMgr_Skip {
public:
    // places is the test's script, read at every translation, so a test may change it while
    // the scheme lives.
    PlacedSkip(BB_SCHEME_CTOR_PARAMS, const BlockPlaces& places) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_places(places)
    {
    }

    void BlockNumTranslate(u32 logical, u32* phys) override
    {
        BlockPlaces::const_iterator it = m_places.find(logical);
        if (it == m_places.end()) {
            BBMgr_Skip::BlockNumTranslate(logical, phys);
            return;
        }
        for (int d = 0; d < 4; ++d)
            phys[d] = it->second[d];
    }

private:
    const BlockPlaces& m_places;
};

} // namespace testcommon

#endif
