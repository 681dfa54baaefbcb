// The registered bad-block handling schemes, as `nandprog schemes` lists them.
#ifndef NANDPROG_SCHEMES_H
#define NANDPROG_SCHEMES_H

#include <string>
#include <utility>
#include <vector>

namespace nandprog {

// (ID, name) in ascending ID order.
std::vector<std::pair<long, std::string>> RegisteredSchemes();
// Empty when no scheme has the ID.
std::string SchemeName(long id);

// The setting that selects the scheme.
extern const char* const kSchemeSetting;

} // namespace nandprog

#endif
