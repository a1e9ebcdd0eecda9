#pragma once

// Interface of the logging library "libLog_VC90.dll" that the companion imports for its error
// records. The companion calls genericLogCheckLevel, then builds a Guard on the stack, writes
// narrow (GBK) text into its stream and lets the Guard complete the record when it goes away.

#include <cstddef>
#include <cstring>
#include <string>

#ifdef LIBLOG_BUILDING
#define LIBLOG_API __declspec(dllexport)
#else
#define LIBLOG_API __declspec(dllimport)
#endif

namespace Util {
namespace Log {

// Levels run from 0 (trace) to 7 (error); the companion only ever passes 7.
LIBLOG_API bool genericLogCheckLevel(int level);

class LIBLOG_API Guard {
  public:
    // Narrow text sink of one record. Only bytes cross the library boundary, so the caller and
    // the library need not share a C++ runtime.
    class LIBLOG_API Stream {
      public:
        void Append(const char* bytes, std::size_t count);

      private:
        friend class Guard;
        explicit Stream(Guard& owner) : m_owner(owner) {}
        Guard& m_owner;
    };

    Guard(int level, const char* module, const char* sourceFile, int line);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    Stream& stream() { return m_stream; }

  private:
    struct Record;
    Record* m_record;
    Stream m_stream;
};

inline Guard::Stream& operator<<(Guard::Stream& out, const char* text)
{
    out.Append(text, text ? std::strlen(text) : 0);
    return out;
}

inline Guard::Stream& operator<<(Guard::Stream& out, const std::string& text)
{
    out.Append(text.data(), text.size());
    return out;
}

} // namespace Log
} // namespace Util
