#include "ServerAddressText.h"

#include <cstdint>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A field's value as a decimal integer prefix (optional sign, digits); only its low 8 bits count,
// so the arithmetic may wrap freely.
unsigned char FieldByte(const std::string& field)
{
    size_t at = 0;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-'))
        negative = field[at++] == '-';
    std::uint32_t value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at)
        value = value * 10u + static_cast<std::uint32_t>(field[at] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<unsigned char>(value & 0xFFu);
}

} // namespace

std::string UnscrambleServerAddress(const std::string& fileText, const std::string& key)
{
    std::string address;
    if (key.empty())
        return address;
    size_t begin = 0;
    while (begin < fileText.size() && IsSpace(fileText[begin]))
        ++begin;
    size_t end = begin;
    while (end < fileText.size() && !IsSpace(fileText[end]))
        ++end;
    const std::string word = fileText.substr(begin, end - begin);

    size_t fieldStart = 0;
    for (size_t caret = word.find('^'); caret != std::string::npos;
         caret = word.find('^', fieldStart)) {
        const unsigned char scrambled = FieldByte(word.substr(fieldStart, caret - fieldStart));
        const unsigned char keyByte = static_cast<unsigned char>(key[address.size() % key.size()]);
        address.push_back(static_cast<char>(scrambled ^ keyByte));
        fieldStart = caret + 1;
    }
    return address;
}

std::string ScrambleServerAddress(const std::string& address, const std::string& key)
{
    std::string text;
    if (key.empty())
        return text;
    for (size_t i = 0; i < address.size(); ++i) {
        const unsigned value = static_cast<unsigned char>(address[i]) ^
                               static_cast<unsigned char>(key[i % key.size()]);
        text += std::to_string(value) + "^";
    }
    return text;
}
