// Every registered scheme ID with its display name and the class it must build. A scheme that
// lands adds its row in SchemeTable.cpp (the row format is described there); the registry test
// fails when an ID is registered without a row, a row has no registration, an ID builds another
// class or its name differs. Each row is a test of its own.
#ifndef TESTS_BBM_SCHEME_TABLE_H
#define TESTS_BBM_SCHEME_TABLE_H

#include "platform/types.h"

#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace bbm {

struct SchemeRow {
    u32 id;
    const char* name;
    const std::type_info* type;
    // Settings the scheme's constructor needs, if any.
    std::vector<std::pair<std::string, u32>> settings;
};

const std::vector<SchemeRow>& SchemeRows();

// A row's test name and how a failure prints it.
std::string SchemeRowName(const SchemeRow& r);
void PrintTo(const SchemeRow& r, std::ostream* os);

} // namespace bbm

#endif
