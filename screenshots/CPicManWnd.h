#pragma once

// The screenshot manager: every file below the screenshot folder as a tile (its picture as a
// thumbnail, its name underneath), three to a row, oldest first; the folder is listed on a worker
// and the tiles appear when it is done. Tiles are selected by clicking them; "fuzhi" puts the
// selected files on the clipboard as a file list, "shanchu" deletes them after asking (the files
// selected when it was clicked) and lists the folder again. Its boxes are modal to it. The main
// window opens it (one at a time) and keeps its handle in a field whose address it gives here; the
// object clears that field and deletes itself when its window is gone.

#include "CBaseWnd.h"
#include "LifeToken.h"
#include "PictureRules.h"
#include "WorkerThread.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CCheckBoxUI;
class CContainerUI;
class CHorizontalLayoutUI;
class CLabelUI;

class CPicManWnd : public CBaseWnd {
  public:
    // `slot` is the main window's field that records this window's handle.
    explicit CPicManWnd(HWND* slot);
    ~CPicManWnd() override;

    // The folder whose files are listed; ScreenshotFolder() unless set before the window is
    // created.
    void SetFolder(std::wstring folder) { m_folder = std::move(folder); }

    // The main window's way to open it: brings an open one to the top, else creates, centres and
    // shows a new one and records its handle in `slot`.
    static void Open(HWND* slot);

  protected:
    void OnFinalMessage(HWND hWnd) override;
    CDuiString GetSkinFile() override { return L"PicManger.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

  private:
    struct Tile {
        CCheckBoxUI* thumbnail;
        CLabelUI* label;
    };

    // Lists the folder on a worker; ShowPictures gets the listing on the window's thread and
    // keeps it only when no later scan was started meanwhile.
    void StartScan();
    void ShowPictures(int scan, PictureList pictures);
    // Back to one empty row, nothing selected.
    void ClearTiles();
    void BuildTiles();
    void StyleScrollBar();
    std::vector<std::wstring> SelectedFiles() const;
    void ShowSelectionOnButtons();
    void CopySelected();
    void DeleteSelected();

    HWND* m_slot;
    std::wstring m_folder;
    PictureList m_pictures;
    std::map<std::wstring, Tile> m_tiles; // by full path
    std::unique_ptr<CHorizontalLayoutUI> m_rowTemplate;
    CContainerUI* m_rows = nullptr; // "picKuang"
    // Expires with the object: checked after a message box, which the player may outlast.
    Lifetime m_life;
    int m_scansStarted = 0;
    WorkerThread m_scanner; // last: joined before the members above go
};
