#pragma once

#include <string>

// A link at `link` to the folder `target`, removed (the link only) when the owner goes: a
// junction where the file system makes them. Wine's file system refuses junctions (and its
// CreateSymbolicLinkW makes nothing) but shows a symbolic link of the host as one, so there the
// host makes the link and removes it. Declare it after the TempFolder it lies in: removing a
// folder tree under Wine would go through the link.
class FolderLink {
  public:
    FolderLink(const std::wstring& link, const std::wstring& target);
    ~FolderLink();
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    bool Made() const;

  private:
    bool MakeJunction(const std::wstring& target);

    std::wstring m_link;
    std::string m_hostLink; // set when the host made the link
};
