// FileViewStore: the views of the files opened last, kept in the settings so that a file opens
// again as the user left it. A view is found by the file's canonical path and holds only while
// the file's header row is the one it was made for (a hash of it is stored along), so a file
// whose columns changed opens in the default view. At most maxFiles views are kept; storing one
// more drops the least recently stored. A default view is not stored: storing one forgets the
// file's entry.
//
//     FileViewStore store;
//     if (auto identity = FileViewStore::identityOf(*dataset))
//         if (auto view = store.find(*identity)) apply(*view);
#pragma once

#include <QString>
#include <optional>

#include "app/window/FileView.h"
#include "engine/core/TabularDataset.h"

class FileViewStore {
public:
    static constexpr int maxFiles = 100;                                        // older views drop off
    static constexpr const char* settingKey = "com.gridwren.direct.fileViews";  // a JSON array, newest first

    // What a view is stored under.
    struct Identity {
        QString path;        // the file's canonical path
        QString headerHash;  // hex SHA-256 of the header row
        bool operator==(const Identity&) const = default;
    };
    // The identity of the file `dataset` was read from; none for the sample, standard input and
    // a file that is gone.
    static std::optional<Identity> identityOf(const TabularDataset& dataset);

    // The view stored for `identity`, if its header hash matches.
    std::optional<FileView> find(const Identity& identity) const;
    // Stores `view` for `identity` as the newest entry; a default view forgets the file instead.
    void remember(const Identity& identity, const FileView& view);
    // Drops the file's entry, whatever header it was stored for.
    void forget(const Identity& identity);
};
