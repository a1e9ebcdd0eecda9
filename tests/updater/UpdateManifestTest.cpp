/*
 * Checks how two manifests, made of lines with a name, a TAB and a digest, become an update plan.
 * CompareManifests plans server files that are absent or different locally; an empty optional
 * means the server text was refused, an empty plan that there is nothing to fetch.
 * ManifestTextForComparison tidies the ends of a manifest beforehand, and CrLfToLf converts line
 * ends in narrow text.
 */
#include "UpdateManifest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Drops the digests but keeps the plan's order, so comparing the result also checks the sorting.
std::vector<std::wstring> Names(const UpdatePlan& plan)
{
    std::vector<std::wstring> names;
    for (const auto& file : plan)
        names.push_back(file.name);
    return names;
}

} // namespace

TEST(CompareManifests, PlansWhatIsMissingOrDifferent)
{
    const struct {
        const char* what;
        // Where a name repeats, its first entry counts: with AA then BB on the server and BB
        // locally, a.dll is planned. Letting the last entry win would plan nothing.
        const wchar_t* server;
        // A local name runs up to the next TAB, so after a failed digest the name read is
        // "CryptCreateHashWorry", a line feed and "c.dll". c.dll then counts as missing and is
        // planned, while d.dll still matches.
        const wchar_t* local;
        std::vector<std::wstring> plan;
    } cases[] = {
        {"empty server manifest", L"", L"a.dll\t0123\n", {}},
        {"server text of blanks only", L" \r\n\n", L"a.dll\t0123\n", {}},
        {"everything present", L"a.dll\tAA\nb.dll\tBB\n", L"b.dll\tBB\na.dll\tAA\n", {}},
        {"missing and different",
         L"a.dll\tAA\nb.dll\tBB\nc.dll\tCC\n",
         L"b.dll\tXX\nc.dll\tCC\n",
         {L"a.dll", L"b.dll"}},
        {"last entry without line end counts", L"a.dll\tAA\nb.dll\tBB", L"", {L"a.dll", L"b.dll"}},
        {"first server entry for a name decides",
         L"a.dll\tAA\na.dll\tBB\n",
         L"a.dll\tBB\n",
         {L"a.dll"}},
        {"first local entry for a name decides",
         L"a.dll\tAA\n",
         L"a.dll\tBB\na.dll\tAA\n",
         {L"a.dll"}},
        {"trailing blank in the MD5 never matches", L"a.dll\tAA \n", L"a.dll\tAA\n", {L"a.dll"}},
        {"MD5 case matters", L"a.dll\taa\n", L"a.dll\tAA\n", {L"a.dll"}},
        {"name case matters", L"Skin\\A.dll\tAA\n", L"skin\\a.dll\tAA\n", {L"Skin\\A.dll"}},
        {"checksum tool and manifest never fetched",
         L"MD5.exe\tAA\nUpDate.ini\tBB\nmd5.exe\tCC\n",
         L"",
         {L"md5.exe"}},
        {"new updater planned like any file",
         L"Updater.exe\tNEW\n",
         L"Updater.exe\tOLD\n",
         {L"Updater.exe"}},
        {"local-only file left alone", L"a.dll\tAA\n", L"a.dll\tAA\nmine.txt\t11\n", {}},
        {"byte-order mark joins the first name",
         L"\uFEFFa.dll\tAA\n",
         L"a.dll\tAA\n",
         {L"\uFEFFa.dll"}},
        // A file whose digest failed leaves words without a TAB, which swallow the next local name.
        {"failure words swallow the next local name",
         L"b.dll\tBB\nc.dll\tCC\nd.dll\tDD\n",
         L"b.dll\tCryptAcquireContextWorry\nCryptCreateHashWorry\nc.dll\tCC\nd.dll\tDD\n",
         {L"b.dll", L"c.dll"}},
        {"ascending code units",
         L"skin\\a.dll\t1\na.dll\t1\nZ.dll\t1\nB.dll\t1\n",
         L"",
         {L"B.dll", L"Z.dll", L"a.dll", L"skin\\a.dll"}},
    };
    // value() throws when there is no plan, so a refused manifest cannot pass for an expected
    // empty plan.
    for (const auto& c : cases)
        EXPECT_EQ(Names(CompareManifests(c.server, c.local).value()), c.plan) << c.what;
}

TEST(CompareManifests, CarriesThePublishedDigest)
{
    // b.dll matches on both sides and drops out. The digest expected beside a.dll can only be the
    // server's, as the local text has no entry for it.
    const auto plan = CompareManifests(
        L"a.dll\t0cc175b9c0f1b6a831c399e269772661\nb.dll\t92eb5ffee6ae2fec3ad71c777531578f\n",
        L"b.dll\t92eb5ffee6ae2fec3ad71c777531578f\n");
    const UpdatePlan expected = {{L"a.dll", L"0cc175b9c0f1b6a831c399e269772661"}};
    EXPECT_EQ(plan, std::optional<UpdatePlan>(expected));
}

TEST(CompareManifests, AServerLineThatNamesNoFileFailsThePlan)
{
    // Such a line used to run into the next one and take that file off the plan unseen.
    const struct {
        const char* what;
        const wchar_t* server;
    } cases[] = {
        {"blank line", L"a.dll\tAA\n\nb.dll\tBB\n"},
        {"blank line with blanks", L"a.dll\tAA\n  \r\nb.dll\tBB\n"},
        {"line without a TAB", L"a.dll\tAA\nb.dll BB\nc.dll\tCC\n"},
        {"first line without a TAB", L"a.dll AA\nb.dll\tBB\n"},
        {"last line without a TAB", L"a.dll\tAA\nb.dll\n"},
        {"only lines without a TAB", L"a.dll 0123\n"},
        {"empty name", L"a.dll\tAA\n\tBB\n"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CompareManifests(c.server, L"").has_value()) << c.what;
        // The tidied text must be refused too: trimming touches only the ends, so a bad line
        // between entries survives it.
        EXPECT_FALSE(CompareManifests(ManifestTextForComparison(c.server), L"").has_value())
            << c.what;
    }
    // Columns after the digest are not the parser's business: the line still names its file.
    EXPECT_EQ(Names(CompareManifests(L"a.dll\tAA\tmore\n", L"").value()),
              std::vector<std::wstring>{L"a.dll"});
}

TEST(CompareManifests, NeverPlansNamesLeavingTheInstallation)
{
    // An unsafe name is left out by itself without failing the plan, unlike a line that names no
    // file: of these nine entries only skin\ok.png remains.
    const std::wstring server = L"..\\evil.dll\tAA\n"
                                L"C:\\evil.dll\tAA\n"
                                L"\\evil.dll\tAA\n"
                                L"\\\\host\\share\\evil.dll\tAA\n"
                                L"skin\\..\\..\\evil.dll\tAA\n"
                                L"../evil.dll\tAA\n"
                                L"a.dll:hidden\tAA\n"
                                L"nul.dll\tAA\n"
                                L"skin\\ok.png\tAA\n";
    EXPECT_EQ(Names(CompareManifests(server, L"").value()),
              std::vector<std::wstring>{L"skin\\ok.png"});
}

TEST(ManifestTextForComparison, TrimsAndEndsWithOneLineEnd)
{
    // Even text that trims to nothing gets its line end.
    EXPECT_EQ(ManifestTextForComparison(L""), L"\n");
    EXPECT_EQ(ManifestTextForComparison(L" \r\n\t"), L"\n");
    EXPECT_EQ(ManifestTextForComparison(L"\r\n a.dll\tAA\nb.dll\tBB\n\n  "),
              L"a.dll\tAA\nb.dll\tBB\n");
    // Completes a last line that had no line end.
    EXPECT_EQ(
        Names(CompareManifests(ManifestTextForComparison(L"a.dll\tAA\nb.dll\tBB"), L"").value()),
        (std::vector<std::wstring>{L"a.dll", L"b.dll"}));
}

TEST(CrLfToLf, TurnsPairsIntoLineFeedsOnly)
{
    // A carriage return goes only when a line feed follows it. In "\r\r\n" the second one goes and
    // the first stays; the pair this leaves is not converted again.
    EXPECT_EQ(CrLfToLf("a\tX\r\nb\tY\r\n"), "a\tX\nb\tY\n");
    EXPECT_EQ(CrLfToLf("a\rb\n\r"), "a\rb\n\r");
    EXPECT_EQ(CrLfToLf("\r\r\n"), "\r\n");
}
