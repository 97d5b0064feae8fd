#pragma once
// Replacing many files as one unit: a crash at any moment leaves every one
// of them as it was or every one replaced, never some of each, at the cost
// of a few commits of the file system's log for the lot rather than two
// syncs per file.
//
// Each file's new contents go to a temporary beside it (as a single
// replacement's do, LoadSaveReplace.h) without waiting for the disk, its
// write-back started. Commit syncs every temporary, the directories holding
// them and a journal naming every temporary and the file it replaces, all at
// once (LoadSaveSyncTogether.h), and only then gives the journal its name in
// the group's directory: that is the moment the group counts as written. The
// renames follow and the journal is removed once they are on the disk; each
// old file replaced is given a second name before its rename and removed in
// the background (LoadSaveRetiredFiles.h). A sync
// that fails makes Commit fail: before the journal's name, the old files all
// stay; after it, the new ones are in place and the journal is kept for a
// later start to finish what may be missing.
//
// After a crash, a journal whose writer is gone is completed: the renames it
// names that had not happened yet are done (File_CompleteInterruptedGroups).
// A crash before the journal was written leaves only temporaries, which the
// stale-temporary sweep removes, so the old files stay.
#include "Files/IO/Linux/LoadSaveReplace.h"
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FileStagingHelpers;

class FileReplaceGroup {
public:
    // Files replaced must lie below directory (a real path that exists).
    explicit FileReplaceGroup(std::string directory);
    // Removes the temporaries of a group that was not committed.
    ~FileReplaceGroup();
    FileReplaceGroup(const FileReplaceGroup&) = delete;
    FileReplaceGroup& operator=(const FileReplaceGroup&) = delete;

    // Writes the new contents of the file at directory + "/" + relative
    // (its parent directories must exist) to a temporary. A later stage of
    // the same file takes the place of the earlier one. A file there that is
    // a link or not a regular file is replaced on its own at once, as
    // File_ReplaceContentsFrom does, and is not part of the unit. False when
    // the contents could not be written; nothing of that file is staged.
    bool Stage(const std::string& relative, const FileContentSource& source);
    // The same for contents already in memory, written to their temporary on
    // a helper thread while the caller goes on (LoadSaveStagingHelpers.h).
    // Files staged either way take their places in the order they were
    // handed over. Whether this one was staged is told by StagedLater once
    // Settle has returned; the number to ask with is returned here.
    size_t StageLater(const std::string& relative, std::string bytes);
    // Waits for the files handed to helpers and takes those written into the
    // group.
    void Settle();
    bool StagedLater(size_t ticket) const;
    // Puts every staged file in place as one unit; false when the group
    // could not be written or made durable (see above for what then stays).
    bool Commit();

private:
    struct Staged {
        std::string temporary;  // both relative to the directory
        std::string target;
        bool replaces = false;  // a regular file was at target when it was staged
    };
    // A file handed to a helper: written by it, read here after Settle.
    struct Later {
        std::string relative;
        std::string temporary;  // relative to the directory; "" when none was made
        bool replaces = false;
        bool staged = false;
        int unremovedError = 0;  // errno of the failed removal of a temporary not staged, else 0
    };
    void Take(const std::string& relative, std::string temporary, bool replaces);

    std::string m_Directory;
    std::vector<Staged> m_Staged;
    std::vector<std::unique_ptr<Later>> m_Later;
    size_t m_LaterTaken = 0;  // the files handed over that Settle has taken
    std::unique_ptr<FileStagingHelpers> m_Helpers;
    std::unordered_map<std::string, size_t> m_Index;  // target -> its place in m_Staged
};

// Completes the journals in the directory open as directoryFd whose writer
// is gone, then removes them; the number completed. Names in a journal that
// would lead out of its directory are ignored.
int File_CompleteInterruptedGroups(int directoryFd);
// The same for a directory named by its real path.
int File_CompleteInterruptedGroupsIn(const char* directory);
