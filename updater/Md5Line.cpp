/*
 * Builds the text from the recorded step results alone. A failure after opening does not end it,
 * so words can precede a digest.
 */
#include "Md5Line.h"

std::string Md5ManifestText(const Md5Steps& steps)
{
    if (!steps.opened)
        return "CalculateMd5Worry\n";
    std::string text;
    if (!steps.contextAcquired)
        text += "CryptAcquireContextWorry\n";
    if (!steps.hashCreated)
        text += "CryptCreateHashWorry\n";
    if (!steps.sizeRead)
        text += "GetFileSizeWorry\n";
    if (!steps.contentRead)
        text += "ReadFileWorry\n";
    if (!steps.contentHashed)
        text += "CryptHashDataWorry\n";
    if (!steps.lengthRead)
        text += "GetLengthWorry\n";
    if (!steps.digest.empty()) {
        static const char digits[] = "0123456789abcdef";
        // High half first: 0xA7 gives "a7", so 16 bytes give 32 digits.
        for (const unsigned char byte : steps.digest) {
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
        text += '\n';
    }
    return text;
}
