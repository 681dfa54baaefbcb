// The scheme registry: every registered ID builds its class under its name, selection by the
// job's setting, the registry's errors and its listing.
#include "BbmRig.h"
#include "SchemeTable.h"

#include "BBMgr_Skip.h"

#include <cstring>
#include <map>
#include <set>
#include <typeinfo>

namespace bbm {
namespace {

// Keeps the real registry and puts it back, so a test may register fakes or fill it up.
struct RegistrySandbox {
    BadBlockMgr::BBQueryFunc saved[BadBlockMgr::BB_MAX_SCHEMES];
    int savedCount;
    RegistrySandbox()
    {
        std::memcpy(saved, BadBlockMgr::BBQ_Ptrs, sizeof saved);
        savedCount = BadBlockMgr::iNumBBQEntries;
    }
    ~RegistrySandbox()
    {
        std::memcpy(BadBlockMgr::BBQ_Ptrs, saved, sizeof saved);
        BadBlockMgr::iNumBBQEntries = savedCount;
    }
};

u32 IdOf(BadBlockMgr::BBQueryFunc q)
{
    void* answer = nullptr;
    EXPECT_TRUE(q(BadBlockMgr::BB_QUERY_ID, &answer));
    return static_cast<u32>(reinterpret_cast<std::uintptr_t>(answer));
}

// Fake units for the registry's own errors: they answer ID 0x7001 and fail one question.
bool NoNameQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** answer)
{
    if (q == BadBlockMgr::BB_QUERY_NAME)
        return false;
    return BBSchemeQueryAnswer(q, answer, "fake", "..\\fake", 0x7001, &BBMgr_Skip::Construct);
}

bool NullCtorQuery(BadBlockMgr::BB_SUPPORT_QUERY_E q, void** answer)
{
    return BBSchemeQueryAnswer(q, answer, "No constructor", "..\\fake", 0x7001, nullptr);
}

bool RefusingQuery(BadBlockMgr::BB_SUPPORT_QUERY_E, void**) { return false; }

struct Registry : BbmRig {};

TEST_F(Registry, EveryRegisteredIdHasOneRowAndEveryRowIsRegistered)
{
    std::map<u32, int> registered;
    for (int i = 0; i < BadBlockMgr::iNumBBQEntries; i++)
        registered[IdOf(BadBlockMgr::BBQ_Ptrs[i])]++;
    std::set<u32> rows;
    for (const SchemeRow& r : SchemeRows()) {
        EXPECT_TRUE(rows.insert(r.id).second) << "two rows for ID " << r.id;
        EXPECT_EQ(registered.count(r.id), 1u) << "ID " << r.id << " (" << r.name << ") is not registered";
    }
    for (const auto& e : registered) {
        EXPECT_EQ(e.second, 1) << "ID " << e.first << " is registered " << e.second << " times";
        EXPECT_EQ(rows.count(e.first), 1u) << "ID " << e.first << " has no row in SchemeTable.cpp";
    }
}

// Each row of the registry table on its own: the ID builds the row's class, says so once in
// the event log, answers the row's name, and returns its pool memory when deleted.
struct RegistryRow : BbmRig, ::testing::WithParamInterface<SchemeRow> {};

TEST_P(RegistryRow, BuildsItsClassUnderItsName)
{
    const SchemeRow& r = GetParam();
    host.ClearEventLog();
    for (const auto& s : r.settings)
        host.SetValue(s.first, s.second);
    const u32 poolBefore = LM_Phapi::pPSCurPtrNum;
    BadBlockMgr* s = Build(r.id, Params());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(typeid(*s) == *r.type) << "built " << typeid(*s).name();
    EXPECT_EQ(EventLines(), std::vector<std::string>{std::string("Bad blocking scheme = ") + r.name});

    BadBlockMgr::BBQueryFunc q = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(static_cast<int>(r.id), &q));
    const char* name = nullptr;
    ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(q, &name));
    EXPECT_STREQ(name, r.name);

    s->DeleteObj();
    EXPECT_EQ(LM_Phapi::pPSCurPtrNum, poolBefore);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RegistryRow, ::testing::ValuesIn(SchemeRows()),
                         [](const ::testing::TestParamInfo<SchemeRow>& i) { return SchemeRowName(i.param); });

TEST_F(Registry, UnknownIdsAreRefusedWithTheSettingNameAndTheId)
{
    const struct {
        u32 id;
        const char* message;
    } cases[] = {
        {2, "Unsupported Bad block handling type ID=0x 2"},
        {0x1234, "Unsupported Bad block handling type ID=0x1234"},
        {0xFFFFFFFF, "Unsupported Bad block handling type ID=0xFFFFFFFF"},
    };
    for (const auto& c : cases) {
        const u32 poolBefore = LM_Phapi::pPSCurPtrNum;
        ExpectError(RaisedBy([&] { Build(c.id, Params()); }), 553, 404, "BadBlockMgr.cpp", c.message);
        EXPECT_EQ(LM_Phapi::pPSCurPtrNum, poolBefore);
    }
}

TEST_F(Registry, AMissingSettingIsNamed)
{
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    ExpectError(RaisedBy([&] { BadBlockMgr::Construct(&p, nullptr); }), 553, 395, "BadBlockMgr.cpp",
                "Missing parameter: Bad block handling type");

    char own[] = "BB scheme of die 2";
    ExpectError(RaisedBy([&] { BadBlockMgr::Construct(&p, own); }), 553, 395, "BadBlockMgr.cpp",
                "Missing parameter: BB scheme of die 2");
}

TEST_F(Registry, ACallersSettingNameIsReadInstead)
{
    char own[] = "BB scheme of die 2";
    host.SetValue("Bad block handling type", 0);
    host.SetValue(own, 1);
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    BadBlockMgr* s = BadBlockMgr::Construct(&p, own);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(typeid(*s) == typeid(BBMgr_Skip));
    s->DeleteObj();
}

TEST_F(Registry, ASettingNameLongerThanItsBufferIsCut)
{
    std::string longName(150, 'n');
    std::vector<char> arg(longName.begin(), longName.end());
    arg.push_back('\0');
    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    sim::HostError e = RaisedBy([&] { BadBlockMgr::Construct(&p, arg.data()); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "Missing parameter: " + std::string(99, 'n'));
}

TEST_F(Registry, SchemesWithoutNameOrConstructorAreRefused)
{
    RegistrySandbox sandbox;
    const struct {
        BadBlockMgr::BBQueryFunc query;
        u16 line;
        const char* message;
    } cases[] = {
        {NoNameQuery, 409, "Error querying BadBlocking Scheme"},
        {NullCtorQuery, 417, "Error constructing BadBlocking Scheme"},
    };
    for (const auto& c : cases) {
        BadBlockMgr::iNumBBQEntries = sandbox.savedCount;
        ASSERT_GT(BadBlockMgr::AddBBScheme(c.query), 0);
        ExpectError(RaisedBy([&] { Build(0x7001, Params()); }), 553, c.line, "BadBlockMgr.cpp", c.message);
    }
}

TEST_F(Registry, LookupByIdServesCompositeSchemes)
{
    BadBlockMgr::BBQueryFunc q = reinterpret_cast<BadBlockMgr::BBQueryFunc>(1);
    EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(2, &q));
    EXPECT_EQ(q, nullptr);

    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(1, &q));
    const char* name = nullptr;
    ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(q, &name));
    EXPECT_STREQ(name, "Skip Bad Blocks");

    BadBlockMgr::BB_SCHEME_PARAMS p = Params();
    BadBlockMgr* s = nullptr;
    ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(q, &p, &s));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(typeid(*s) == typeid(BBMgr_Skip));
    s->DeleteObj();

    BadBlockMgr* untouched = reinterpret_cast<BadBlockMgr*>(&p);
    EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(NullCtorQuery, &p, &untouched));
    EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(RefusingQuery, &p, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<BadBlockMgr*>(&p));
    EXPECT_FALSE(BadBlockMgr::BBSchemeGetName(RefusingQuery, &name));
    EXPECT_EQ(name, nullptr);
}

TEST_F(Registry, TheQueryFunctionAnswersFourQuestionsOnly)
{
    BadBlockMgr::BBQueryFunc q = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(181, &q));
    void* answer = &answer;
    EXPECT_FALSE(q(static_cast<BadBlockMgr::BB_SUPPORT_QUERY_E>(4), &answer));
    EXPECT_EQ(answer, &answer);
    ASSERT_TRUE(q(BadBlockMgr::BB_QUERY_FILE, &answer));
    EXPECT_STREQ(static_cast<const char*>(answer), "..\\BBMgr_Skip_Atmel_Largepage");
    ASSERT_TRUE(q(BadBlockMgr::BB_QUERY_CTOR, &answer));
    EXPECT_EQ(reinterpret_cast<BadBlockMgr::BBSchemeCtor>(answer), &BBMgr_Skip::Construct);
}

TEST_F(Registry, TheRegistryHoldsAtMost256Schemes)
{
    RegistrySandbox sandbox;
    sim::DebugClear();
    while (BadBlockMgr::iNumBBQEntries < BadBlockMgr::BB_MAX_SCHEMES - 1)
        BadBlockMgr::AddBBScheme(RefusingQuery);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(RefusingQuery), 256);
    EXPECT_EQ(BadBlockMgr::AddBBScheme(NoNameQuery), -1);
    EXPECT_EQ(BadBlockMgr::iNumBBQEntries, 256);
    EXPECT_EQ(BadBlockMgr::BBQ_Ptrs[255], &RefusingQuery);
    EXPECT_NE(sim::DebugText().find("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n"),
              std::string::npos);
}

TEST_F(Registry, TheListingNamesEveryScheme)
{
    sim::DebugClear();
    EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), BadBlockMgr::iNumBBQEntries);
    const std::string& text = sim::DebugText();
    EXPECT_EQ(text.find("Registered Bad Blocking schemes are:\n"), 0u);
    char line[200];
    std::snprintf(line, sizeof line, "    %-30s\tID=0x%2X  FileName=%-20s\n", "Skip Bad Blocks", 1, "..\\BBMgr_Skip");
    EXPECT_NE(text.find(line), std::string::npos) << text;
    for (const SchemeRow& r : SchemeRows())
        EXPECT_NE(text.find(r.name), std::string::npos) << r.name;
}

// The units register in the order they are linked: "None" and "Skip Bad Blocks" first, and the
// listing starts with them.
TEST_F(Registry, NoneAndSkipAreRegisteredFirst)
{
    ASSERT_GE(BadBlockMgr::iNumBBQEntries, 2);
    EXPECT_EQ(IdOf(BadBlockMgr::BBQ_Ptrs[0]), 0u);
    EXPECT_EQ(IdOf(BadBlockMgr::BBQ_Ptrs[1]), 1u);
    sim::DebugClear();
    BadBlockMgr::GetAllBBSchemes();
    char none[200], skip[200];
    std::snprintf(none, sizeof none, "    %-30s\tID=0x%2X  FileName=%-20s\n", "None", 0, "..\\BBMgr_None");
    std::snprintf(skip, sizeof skip, "    %-30s\tID=0x%2X  FileName=%-20s\n", "Skip Bad Blocks", 1, "..\\BBMgr_Skip");
    EXPECT_EQ(sim::DebugText().find(std::string("Registered Bad Blocking schemes are:\n") + none + skip), 0u)
        << sim::DebugText();
}

TEST_F(Registry, AListingEntryThatFailsAQuestionIsReported)
{
    RegistrySandbox sandbox;
    BadBlockMgr::AddBBScheme(RefusingQuery);
    sim::DebugClear();
    BadBlockMgr::GetAllBBSchemes();
    EXPECT_NE(sim::DebugText().find("Error querying BadBlocking Scheme\n"), std::string::npos);
}

TEST_F(Registry, ANullEntryIsAnAssertionInTheListingAndSkippedBySelection)
{
    RegistrySandbox sandbox;
    // In front of every real scheme, so selection has to step over it.
    std::memmove(BadBlockMgr::BBQ_Ptrs + 1, BadBlockMgr::BBQ_Ptrs,
                 sizeof(BadBlockMgr::BBQueryFunc) * static_cast<size_t>(BadBlockMgr::iNumBBQEntries));
    BadBlockMgr::BBQ_Ptrs[0] = nullptr;
    BadBlockMgr::iNumBBQEntries++;
    ExpectError(RaisedBy([] { BadBlockMgr::GetAllBBSchemes(); }), 32, 180, "BadBlockMgr.cpp",
                "assert failed: fpQuery!=NULL");

    BadBlockMgr::BBQueryFunc q = nullptr;
    EXPECT_TRUE(BadBlockMgr::GetBBSchemeCallBack(1, &q));
    BadBlockMgr* s = Build(1, Params());
    ASSERT_NE(s, nullptr);
    s->DeleteObj();
}

} // namespace
} // namespace bbm
