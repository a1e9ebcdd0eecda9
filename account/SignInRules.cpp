#include "SignInRules.h"

#include "JsonReader.h"
#include "Md5.h"

const wchar_t kSignInNetworkError[] = L"网络错误，请稍后重试";

std::wstring SignInRefusalText(int status)
{
    switch (status) {
    case 3:
        return L"用户名不合法";
    case 4:
        return L"服务器忙，请稍候";
    case 5:
        return L"密码错误次数太多，24小时内不能登录";
    case 6:
        return L"用户名不存在";
    case 7:
        return L"用户名或密码错误";
    case 8:
        return L"账号未激活,请激活后再登陆";
    case -2:
        return L"登陆失败，内部参数错误";
    default:
        return L"登陆出错，请稍后重试";
    }
}

namespace {

// Statuses that say the name or the password itself is wrong: invalid name, no such name, wrong
// name or password. A lock after too many attempts (5) or an account not yet activated (8) says
// nothing against the stored password.
bool RefusesCredentials(int status)
{
    return status == 3 || status == 6 || status == 7;
}

} // namespace

SignInVerdict JudgeSignInBody(std::string_view body)
{
    const SignInVerdict networkError{false, false, kSignInNetworkError};
    if (body.empty())
        return networkError;
    const std::optional<JsonDocument> document = Parse(body);
    if (!document)
        return networkError;
    const JsonNode& root = document->Root();
    const auto status = FindMember(root, "status");
    if (status == root.end())
        return networkError;
    const int value = AsInteger(**status);
    if (value == 1)
        return SignInVerdict{true, false, std::wstring()};
    // Without "msg" the answer is not a refusal the service meant to give.
    if (FindMember(root, "msg") == root.end())
        return networkError;
    return SignInVerdict{false, RefusesCredentials(value), SignInRefusalText(value)};
}

StoredCredentialsChange StoredCredentialsChangeAfter(bool signedIn, bool credentialsRefused,
                                                     bool rememberPassword)
{
    if (signedIn)
        return rememberPassword ? StoredCredentialsChange::Save : StoredCredentialsChange::Forget;
    // A time-out or a dead network says nothing about the password: losing it would make the
    // player type it again for a fault that was not theirs.
    return credentialsRefused ? StoredCredentialsChange::Forget : StoredCredentialsChange::Keep;
}

std::string PercentEncode(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

std::string SignInUrl(std::string_view host, std::string_view mailDomain, std::string_view domain,
                      std::string_view userNameUtf8, std::string_view passwordDigest)
{
    std::string url(host);
    url += "/sso/login?username=";
    url += PercentEncode(userNameUtf8);
    url += '@';
    url += PercentEncode(mailDomain);
    url += "&password=";
    url += PercentEncode(passwordDigest);
    url += "&domain=";
    url += PercentEncode(domain);
    return url;
}

std::string AccountNumberFromHeaders(std::string_view headers)
{
    static constexpr std::string_view cookieName = "ppinf30418=";
    const std::size_t start = headers.find(cookieName);
    if (start == std::string_view::npos)
        return std::string();
    std::string_view value = headers.substr(start + cookieName.size());
    // The value ends at its ";", or with its header line when the cookie has no attributes.
    value = value.substr(0, value.find_first_of(";\r\n"));
    const std::string_view lastField = value.substr(value.rfind('|') + 1);

    const std::string decoded = DecodeUrlSafeBase64(lastField);
    static constexpr std::string_view uidKey = "uid:";
    const std::size_t uid = decoded.find(uidKey);
    if (uid == std::string::npos)
        return std::string();
    const std::string number = decoded.substr(uid + uidKey.size());
    return number.substr(0, number.find('|'));
}

std::string DecodeUrlSafeBase64(std::string_view text)
{
    std::string decoded;
    unsigned bits = 0;
    int bitCount = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '-' || c == '+')
            value = 62;
        else if (c == '_' || c == '/')
            value = 63;
        else
            break; // padding or foreign text
        bits = (bits << 6 | static_cast<unsigned>(value)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            decoded += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    return decoded;
}

int AvatarHostNumber(std::string_view accountNumber)
{
    std::size_t i = 0;
    while (i < accountNumber.size() && (accountNumber[i] == ' ' || accountNumber[i] == '\t'))
        ++i;
    if (i < accountNumber.size() && (accountNumber[i] == '+' || accountNumber[i] == '-'))
        ++i;
    // The remainder digit by digit, so that no number is too long to read.
    int remainder = 0;
    for (; i < accountNumber.size() && accountNumber[i] >= '0' && accountNumber[i] <= '9'; ++i)
        remainder = (remainder * 10 + (accountNumber[i] - '0')) % 3;
    return remainder == 0 ? 3 : remainder;
}

std::string AvatarUrl(std::string_view hostPrefix, std::string_view hostSuffix,
                      std::string_view accountNumber)
{
    const std::string digest = Md5Hex(accountNumber);
    std::string url(hostPrefix);
    url += std::to_string(AvatarHostNumber(accountNumber));
    url += hostSuffix;
    url += "/avatar/YWxqaGBf/";
    url += digest.substr(0, 2) + '/' + digest.substr(2, 2) + '/' + digest.substr(4, 2) + '/';
    // The number comes from the service's cookie: encoded, it stays one path segment.
    url += PercentEncode(accountNumber);
    url += "/small.jpg";
    return url;
}

std::wstring AvatarFileName(std::wstring_view accountName)
{
    std::wstring name = L"myhead_";
    for (wchar_t c : accountName) {
        const bool invalid = c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' ||
                             c == L'/' || c == L'\\' || c == L'|' || c == L'?' || c == L'*';
        name += invalid ? L'_' : c;
    }
    name += L".jpg";
    return name;
}

std::wstring AvatarFilePath(std::wstring_view programFolder, std::wstring_view accountName)
{
    std::wstring path(programFolder);
    path += L"\\user\\";
    path += AvatarFileName(accountName);
    return path;
}
