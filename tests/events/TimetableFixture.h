/*
 * Gives timetable tests a clock they set by hand and helpers that write the file the timetable
 * reads. A test sets the time, writes a copy if it needs one, and then calls the timetable, which
 * asks for the current time through a callback into the fixture.
 */
#pragma once

#include "EventTimetable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

// A timetable whose local copy lives in a scratch folder of its own and whose clock the test sets.
class TimetableFixture : public ::testing::Test {
  protected:
    // The steady clock's count keeps folder names apart between fixtures. The lambda reads now at
    // each call, so a later At takes effect without rebuilding the timetable.
    TimetableFixture()
        : folder(std::filesystem::temp_directory_path() /
                 ("orvane-timetable-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))),
          timetable(folder / "gwxml2.xml", [this] { return now; })
    {
        std::filesystem::create_directories(folder);
    }
    ~TimetableFixture() override
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void At(int hour, int minute, int second = 0, int day = 5, int month = 3)
    {
        now = LocalTime{2014, month, day, hour, minute, second, 0};
    }

    void WriteCopy(const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the timetable reads them. Binary mode keeps line ends as given.
        std::ofstream(folder / "gwxml2.xml", std::ios::binary | std::ios::trunc) << bytes;
    }

    // A UTF-8 document with one <Event EventName=.. RefreshTime=..> per pair.
    void WriteEvents(std::initializer_list<std::pair<const char*, const char*>> events)
    {
        // Names and times go in unescaped, so they must not contain XML special characters.
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Events>\n";
        for (const auto& [name, time] : events)
            xml += std::string("  <Event EventName=\"") + name + "\" RefreshTime=\"" + time +
                   "\" Code=\"[&amp;" + name + time + "]\"/>\n";
        WriteCopy(xml + "</Events>\n");
    }

    // Must stay above timetable, whose path is built from it during construction.
    std::filesystem::path folder;
    LocalTime now{2014, 3, 5, 12, 0, 0, 0};
    EventTimetable timetable;
};
