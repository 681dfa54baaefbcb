// The sixteen "QMP Partition %d" settings of a whole job (or the names another prefix starts):
// the partitions given, numbered from 1, every other slot unused.
#ifndef TESTS_MPFJOB_JOB_PARTITIONS_H
#define TESTS_MPFJOB_JOB_PARTITIONS_H

#include "platform/types.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace mpfjob {

inline std::map<std::string, u32> Partitions(const std::vector<std::array<u32, 3>>& parts,
                                             const std::string& prefix = "QMP")
{
    const u32 none = 0xFFFFFFFF;
    std::map<std::string, u32> s;
    for (u32 n = 1; n <= 16; n++) {
        const std::string p = prefix + " Partition " + std::to_string(n);
        const bool used = n <= parts.size();
        s[p + " Start"] = used ? parts[n - 1][0] : none;
        s[p + " End"] = used ? parts[n - 1][1] : none;
        s[p + " Length"] = used ? parts[n - 1][2] : none;
    }
    return s;
}

} // namespace mpfjob

#endif
