#pragma once

// The update manifests ("UpDate.ini" from the server, "LocalDate.ini" built from the installation)
// and the plan that comparing them gives. Manifest text: one entry per line, the relative name, a
// TAB, the MD5 text, a line end.

#include <optional>
#include <string>
#include <vector>

// One file to fetch: its relative name and the MD5 the server published for it, which the
// download must match before the file is put in place.
struct PlannedFile {
    std::wstring name;
    std::wstring md5;

    bool operator==(const PlannedFile& other) const
    {
        return name == other.name && md5 == other.md5;
    }
};

// In ascending order of the names' code units.
using UpdatePlan = std::vector<PlannedFile>;

// Outcome words of a plan.
inline constexpr wchar_t kPlanPart[] = L"Part";
inline constexpr wchar_t kPlanAllNew[] = L"Allnew";
inline constexpr wchar_t kPlanError[] = L"Error";

// Every server entry that the local manifest lacks or lists with another MD5 text, except the
// names that are never fetched and names that would not stay inside the installation folder.
// Nothing when a server line names no file (blank, no TAB, empty name): a plan that left out a
// file would report success while the file stays old.
std::optional<UpdatePlan> CompareManifests(const std::wstring& serverText,
                                           const std::wstring& localText);

// A manifest file's text as the comparison wants it: white space trimmed at both ends and one LF
// appended, so that a last line without a line end still counts.
std::wstring ManifestTextForComparison(const std::wstring& text);

// CR LF pairs become LF, as reading the file in text mode does.
std::string CrLfToLf(const std::string& bytes);
