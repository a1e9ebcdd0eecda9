/*
 * Covers the sign-in rules that need no network: judging the answer's body, deciding what happens
 * to stored credentials, building the request URL, and deriving the avatar's host, URL and file
 * name. The results build on each other: the verdict's flags feed StoredCredentialsChangeAfter,
 * and the account number found in the headers feeds AvatarHostNumber and AvatarUrl. Texts for
 * requests are byte strings, while texts shown to the user and file names are wide.
 */
#include "SignInRules.h"

#include <gtest/gtest.h>

namespace {

struct BodyCase {
    const char* body;
    bool signedIn;
    const wchar_t* errorText;
    // Tells a refusal of the name or password from other failures; StoredCredentialsChangeAfter
    // forgets stored credentials on the former and keeps them on the latter.
    bool credentialsRefused;
};

class SignInBody : public ::testing::TestWithParam<BodyCase> {};

// Status goes by its integer value, so 1, "1", 1.9 and true all sign in, and success needs no msg.
// Any other status needs a msg member to get its own text: its content does not matter, even null
// will do, but {"status":7} alone ends as a network error. An unlisted status, or null, gets the
// general text. A trailing comma spoils the whole object, so even status 1 fails there.
TEST_P(SignInBody, IsJudgedByStatusAndMsg)
{
    const SignInVerdict verdict = JudgeSignInBody(GetParam().body);
    EXPECT_EQ(verdict.signedIn, GetParam().signedIn) << GetParam().body;
    EXPECT_EQ(verdict.errorText, GetParam().errorText) << GetParam().body;
    EXPECT_EQ(verdict.credentialsRefused, GetParam().credentialsRefused) << GetParam().body;
}

// Expected whenever the body cannot be judged: not JSON, not an object, no status, or a failure
// without msg.
const wchar_t kNetwork[] = L"网络错误，请稍后重试";

// Only an invalid name (3), an unknown name (6) and a wrong name or password (7) refuse the
// credentials themselves.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SignInBody,
    ::testing::Values(
        BodyCase{"{\"status\":1}", true, L"", false},
        BodyCase{"{\"status\":\"1\"}", true, L"", false},
        BodyCase{"{\"status\":1.9,\"msg\":\"ok\"}", true, L"", false},
        BodyCase{"{\"status\":true}", true, L"", false},
        BodyCase{"{\"status\":3,\"msg\":\"\"}", false, L"用户名不合法", true},
        BodyCase{"{\"status\":4,\"msg\":\"\"}", false, L"服务器忙，请稍候", false},
        BodyCase{"{\"status\":5,\"msg\":\"\"}", false, L"密码错误次数太多，24小时内不能登录",
                 false},
        BodyCase{"{\"status\":6,\"msg\":\"\"}", false, L"用户名不存在", true},
        BodyCase{"{\"status\":7,\"msg\":\"wrong\"}", false, L"用户名或密码错误", true},
        BodyCase{"{\"msg\":\"\xB4\xED\",\"status\":\"7\"}", false, L"用户名或密码错误", true},
        BodyCase{"{\"status\":8,\"msg\":null}", false, L"账号未激活,请激活后再登陆", false},
        BodyCase{"{\"status\":-2,\"msg\":\"x\"}", false, L"登陆失败，内部参数错误", false},
        BodyCase{"{\"status\":9,\"msg\":\"x\"}", false, L"登陆出错，请稍后重试", false},
        BodyCase{"{\"status\":null,\"msg\":\"x\"}", false, L"登陆出错，请稍后重试", false},
        BodyCase{"{\"status\":7}", false, kNetwork, false},
        BodyCase{"{\"msg\":\"x\"}", false, kNetwork, false}, BodyCase{"", false, kNetwork, false},
        BodyCase{"<html>502</html>", false, kNetwork, false},
        BodyCase{"[1]", false, kNetwork, false},
        BodyCase{"{\"status\":1,}", false, kNetwork, false}));

TEST(StoredCredentialsChange, OnlyARefusalForgetsWhatTheSignInCouldNotCheck)
{
    using Change = StoredCredentialsChange;
    struct Case {
        bool signedIn;
        bool credentialsRefused;
        bool rememberPassword;
        Change change;
    };
    // After a success the remember choice decides between Save and Forget. After a failure it has
    // no say: a refusal forgets and anything else keeps what is stored.
    const Case cases[] = {
        {true, false, true, Change::Save},   {true, false, false, Change::Forget},
        {false, true, true, Change::Forget}, {false, true, false, Change::Forget},
        {false, false, true, Change::Keep},  {false, false, false, Change::Keep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            StoredCredentialsChangeAfter(c.signedIn, c.credentialsRefused, c.rememberPassword),
            c.change)
            << c.signedIn << c.credentialsRefused << c.rememberPassword;
}

TEST(SignInUrl, EncodesTheUserNameSoItStaysOneParameter)
{
    // The & and = of the name turn into %26 and %3D, so the query keeps its three parameters. The
    // @ in front of the mail domain is added afterwards and stays plain.
    EXPECT_EQ(SignInUrl("https://localhost:4433", "mail.example", "portal.example", "a&b=c",
                        "0123456789abcdef0123456789abcdef"),
              "https://localhost:4433/sso/login?username=a%26b%3Dc@mail.example"
              "&password=0123456789abcdef0123456789abcdef&domain=portal.example");
    // Each UTF-8 byte is encoded by itself. A blank becomes %20 and a plus %2B, since a form
    // decoder would read a bare plus as a blank.
    EXPECT_EQ(SignInUrl("https://h", "m", "d", "\xE6\xBF\x80 x+y/#?%", "z"),
              "https://h/sso/login?username=%E6%BF%80%20x%2By%2F%23%3F%25@m&password=z&domain=d");
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    // The length is given because the text starts with a zero byte. An @ is encoded too, so one
    // inside a user name cannot pass for the separator before the mail domain.
    EXPECT_EQ(PercentEncode(std::string("\0\x7F\xFF@", 4)), "%00%7F%FF%40");
}

struct CookieCase {
    const char* headers;
    const char* accountNumber;
};

class SignInCookie : public ::testing::TestWithParam<CookieCase> {};

// The number is looked for in the base64 text behind the last bar of the cookie's value, which
// ends at a semicolon, a line end or the end of the headers; padding may be missing. From
// "x|uid:12345|y" it takes what stands between "uid:" and the next bar. Where two cookies match,
// the first wins, hence 777 and not 12345. If nothing decodes or no uid is found, the result is
// empty.
TEST_P(SignInCookie, GivesTheAccountNumber)
{
    EXPECT_EQ(AccountNumberFromHeaders(GetParam().headers), GetParam().accountNumber)
        << GetParam().headers;
}

// eHx1aWQ6MTIzNDV8eQ is "x|uid:12345|y"; dWlkOjc3Nw is "uid:777"; YXx1aWQ6NDJ8-__- is
// "a|uid:42|" and three bytes that need "-" and "_"; bm90aGluZyBoZXJl is "nothing here".
INSTANTIATE_TEST_SUITE_P(
    Headers, SignInCookie,
    ::testing::Values(
        CookieCase{"HTTP/1.1 200 OK\r\nSet-Cookie: ppinf30418=a|b|eHx1aWQ6MTIzNDV8eQ; path=/\r\n",
                   "12345"},
        CookieCase{"Set-Cookie: ppinf30418=dWlkOjc3Nw==;domain=x\r\n", "777"},
        CookieCase{"Set-Cookie: ppinf30418=1|YXx1aWQ6NDJ8-__-\r\nContent-Type: text/json\r\n",
                   "42"},
        CookieCase{"Set-Cookie: ppinf30418=dWlkOjc3Nw", "777"},
        CookieCase{"Set-Cookie: other=1\r\nSet-Cookie: ppinf30418=a|dWlkOjc3Nw;\r\n"
                   "Set-Cookie: ppinf30418=eHx1aWQ6MTIzNDV8eQ;\r\n",
                   "777"},
        CookieCase{"Set-Cookie: ppinf30418=bm90aGluZyBoZXJl; path=/\r\n", ""},
        CookieCase{"Set-Cookie: ppinf30418=; path=/\r\n", ""},
        CookieCase{"Set-Cookie: ppinf30418=%%%%\r\n", ""},
        CookieCase{"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n", ""}, CookieCase{"", ""}));

TEST(AvatarHostNumber, IsTheAccountNumberModuloThreeWithZeroAsThree)
{
    // Numbers too long for 64 bits must still give the exact remainder: 100000000000000000001 has
    // the digit sum 2 and so gives host 2, and twenty nines give 0 and so host 3. A text without
    // digits counts as 0, and the minus of -7 changes nothing.
    const std::pair<const char*, int> cases[] = {{"", 3},
                                                 {"0", 3},
                                                 {"7", 1},
                                                 {"8", 2},
                                                 {"12345", 3},
                                                 {"abc", 3},
                                                 {"99999999999999999999", 3},
                                                 {"100000000000000000001", 2},
                                                 {"-7", 1}};
    for (const auto& [number, host] : cases)
        EXPECT_EQ(AvatarHostNumber(number), host) << number;
}

// The first three bytes of the digest become three folders, so 827ccb0e gives 82/7c/cb. An empty
// number leaves an empty path segment.
TEST(AvatarUrl, NamesHostAndPathFromTheAccountNumber)
{
    // MD5 of "7" is 8f14e45f..., of "" d41d8cd9..., of "12345" 827ccb0e...
    EXPECT_EQ(AvatarUrl("http://avatar", ".example", "7"),
              "http://avatar1.example/avatar/YWxqaGBf/8f/14/e4/7/small.jpg");
    EXPECT_EQ(AvatarUrl("http://avatar", ".example", ""),
              "http://avatar3.example/avatar/YWxqaGBf/d4/1d/8c//small.jpg");
    // The host number is simply put behind the prefix, so a prefix that already has a port and a
    // path gets it at the end of that path: /img becomes /img3.
    EXPECT_EQ(AvatarUrl("http://localhost:8080/img", "", "12345"),
              "http://localhost:8080/img3/avatar/YWxqaGBf/82/7c/cb/12345/small.jpg");
    // A number from the cookie cannot leave its path segment.
    EXPECT_EQ(AvatarUrl("http://a", ".b", "1/../x?y"),
              "http://a1.b/avatar/YWxqaGBf/7d/4c/50/1%2F..%2Fx%3Fy/small.jpg");
}

TEST(AvatarFileName, CannotLeaveTheUserFolder)
{
    // Characters that Windows forbids in file names, and control characters, become one underscore
    // each, so "\r\n" gives two. Dots stay, but without a separator ".." is just part of a name.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"player01", L"myhead_player01.jpg"},
        {L"玩家", L"myhead_玩家.jpg"},
        {L"..\\..\\Orvane", L"myhead_.._.._Orvane.jpg"},
        {L"a/b:c*d?e\"f<g>h|i", L"myhead_a_b_c_d_e_f_g_h_i.jpg"},
        {L"tab\there\r\n", L"myhead_tab_here__.jpg"},
        {L"", L"myhead_.jpg"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(AvatarFileName(name), file);
    EXPECT_EQ(AvatarFilePath(L"C:\\Orvane", L"x\\y"), L"C:\\Orvane\\user\\myhead_x_y.jpg");
}

} // namespace
