/*
 * Builds popup menus that mirror a folder tree, one level at a time. The root level comes either
 * from reading the disk or from a ready list of paths, and every sub-folder becomes a folder item
 * carrying what is needed to fill it later. When such an item opens, the window's fill step
 * empties its sub-menu and builds the next level in the same mode, which adds further folder items
 * in turn. Root files go into the shared lists, which must exist before a tree is built, while
 * files of an opened sub-menu go into the window's own lists. File ids start at 1, so id minus 1
 * is the index into the matching path list.
 */
#include "ui/CorvPopupMenu.h"
#include "ui/CorvPopupMenuWindow.h"
#include "files/FolderListing.h"

#include <vector>

namespace juce
{
    namespace
    {
        // Keeps the dot, so the result can be compared directly with File::getFileExtension():
        // "*.abc" gives ".abc". A pattern without a dot gives an empty string, which equals the
        // extension of files that have none.
        String patternExtension (const String& pattern)
        {
            const auto dot = pattern.lastIndexOfChar ('.');
            return dot >= 0 ? pattern.substring (dot) : String();
        }

        // A null param simply means no prefix; the path-list trees rely on this to show plain file
        // names.
        String displayName (PopupParam* param, const File& file, bool withExtension, bool withPrefix)
        {
            const auto prefix = (withPrefix && param != nullptr) ? param->getDisplayPrefix (file) : String();
            return prefix + (withExtension ? file.getFileName() : file.getFileNameWithoutExtension());
        }

        /** Orders files by name, ignoring case, as the program's other file lists are. */
        struct ByNameIgnoringCase
        {
            static int compareElements (const File& a, const File& b)
            {
                return a.getFileName().compareIgnoreCase (b.getFileName());
            }
        };

        void sortByName (Array<File>& files)
        {
            // The second argument of sort keeps equal elements in place, so names that differ only
            // in letter case stay in listing order.
            ByNameIgnoringCase order;
            files.sort (order, true);
        }

        /** The sub-folders of a folder, hidden ones included, by name. */
        Array<File> listSubFolders (const File& folder)
        {
            Array<File> result;

            if (folder.isDirectory())
                result = FolderListing::findChildFiles (folder, File::findDirectories);

            sortByName (result);
            return result;
        }

        bool fileExists (const File& file)
        {
            // The default File stands for "no file" and is ruled out before the disk is asked. An
            // existing folder counts as existing too.
            return file != File() && file.exists();
        }

        /** A ready list of paths below a root, split into the root's own files and
            runs of files per first-level sub-folder. */
        struct PathListSplit
        {
            // One first-level sub-folder, with the full paths of the files at any depth below it.
            // The paths are handed on unsplit, and the next level splits them again when it opens.
            struct SubFolder
            {
                String name;
                StringArray paths;
            };

            StringArray directFiles;
            std::vector<SubFolder> subFolders;

            // Works in a single pass, so the paths of one sub-folder must stand together in the
            // list. With root /m, the paths /m/a/1.x, /m/a/b/2.x and /m/c/3.x give sub-folder "a"
            // with two paths and "c" with one; a later /m/a/4.x would start a second "a".
            PathListSplit (const File& root, const StringArray& paths)
            {
                const auto separator = File::getSeparatorString();
                File lastParent;
                String lastSubFolderName;

                for (const auto& path : paths)
                {
                    const File file (path);

                    // Only paths below the root can be placed in its tree.
                    if (! file.isAChildOf (root))
                        continue;

                    const auto parent = file.getParentDirectory();

                    if (parent == root)
                    {
                        directFiles.add (path);
                        continue;
                    }

                    // Neighbouring files mostly share a parent, so the relative path is worked out
                    // only when the parent changes. Direct files leave lastParent alone and thus
                    // do not break a run.
                    if (parent != lastParent)
                    {
                        lastParent = parent;
                        const auto component = file.getRelativePathFrom (root)
                                                   .upToFirstOccurrenceOf (separator, false, false);

                        // A new parent may still lie in the same first-level folder: going from
                        // /m/a to /m/a/b yields "a" again, and the current run goes on.
                        if (component != lastSubFolderName)
                        {
                            subFolders.push_back ({ component, {} });
                            lastSubFolderName = component;
                        }
                    }

                    if (! subFolders.empty())
                        subFolders.back().paths.add (path);
                }
            }
        };
    }

    String CorvPopupMenu::getDisplayName (const File& file, bool withPrefix) const
    {
        return displayName (param, file, showExtensions, withPrefix);
    }

    Array<File> CorvPopupMenu::findMatchingFiles (const File& folder, const String& pattern)
    {
        Array<File> result;

        if (pattern.isEmpty() || ! folder.isDirectory())
            return result;

        // The extension must match exactly, letter case included.
        const auto extension = patternExtension (pattern);

        for (const auto& file : FolderListing::findChildFiles (folder, File::findFiles, pattern))
            if (file.getFileExtension() == extension)
                result.add (file);

        sortByName (result);
        return result;
    }

    // Adds names and paths in step and creates no menu items. The order is by pattern, then by
    // group, then by file name: with two patterns and groups A and B, the result is A and B of the
    // first pattern, followed by A and B of the second.
    void CorvPopupMenu::appendMatchingFiles (const File& folder, const File& fileToSkip)
    {
        if (param == nullptr || pathList == nullptr || nameList == nullptr || ! folder.isDirectory())
            return;

        const auto numGroups = param->getNumGroups();
        const auto* patterns = param->getPatterns();

        for (int p = 0; p < param->getNumPatterns(); ++p)
        {
            const auto& pattern = patterns[p];

            if (pattern.isEmpty())
                continue;

            // Fresh buckets for every pattern keep groups from mixing across patterns. The clamp
            // matters because a negative count cast to size_t would become a huge size.
            std::vector<StringArray> groupNames ((size_t) jmax (0, numGroups));
            std::vector<StringArray> groupPaths ((size_t) jmax (0, numGroups));

            for (const auto& file : findMatchingFiles (folder, pattern))
            {
                if (fileToSkip != File() && file == fileToSkip)
                    continue;

                // Without groups the sorted listing order is already final, so files skip the
                // buckets.
                if (numGroups <= 0)
                {
                    nameList->add (getDisplayName (file, true));
                    pathList->add (file.getFullPathName());
                    continue;
                }

                const auto prefix = param->getDisplayPrefix (file);

                // The first group whose key equals the prefix takes the file. A file whose prefix
                // equals no key lands in no bucket and is not listed.
                for (int g = 0; g < numGroups; ++g)
                {
                    if (param->getGroupKey (g) == prefix)
                    {
                        groupNames[(size_t) g].add (getDisplayName (file, true));
                        groupPaths[(size_t) g].add (file.getFullPathName());
                        break;
                    }
                }
            }

            for (int g = 0; g < numGroups; ++g)
            {
                nameList->addArray (groupNames[(size_t) g]);
                pathList->addArray (groupPaths[(size_t) g]);
            }
        }
    }

    //==============================================================================
    void CorvPopupMenu::addFilesFromFolder (const File& folder, bool addFirstEntry, const File& firstFile)
    {
        // The lists are shared by the menu tree, so refilling them changes what earlier ids point
        // to. When a first entry is wanted it takes index 0 in both lists, and the folder's files
        // follow from index 1.
        if (pathList == nullptr || nameList == nullptr)
            return;

        pathList->clear();
        nameList->clear();

        if (addFirstEntry)
        {
            nameList->add (getDisplayName (firstFile, true));
            pathList->add (firstFile.getFullPathName());
        }

        appendMatchingFiles (folder, {});
    }

    void CorvPopupMenu::addFolderSubMenu (const String& name, const CorvPopupMenu& subMenu, const File& folder,
                                          PopupParam* folderParam, const File& selectedFile, bool isTicked,
                                          const StringArray& paths, bool isActive, const Image& icon)
    {
        // The incoming menu is const, so a copy receives the links to the shared lists, the combo
        // box and the mode before it is added. showExtensions is not set here; callers set it on
        // the menu they pass in.
        CorvPopupMenu child (subMenu);
        child.pathList = pathList;
        child.nameList = nameList;
        child.ownerComboBox = ownerComboBox;
        child.pathListMode = pathListMode;

        addSubMenu (name, child, isActive, icon, isTicked, 0);

        // Relies on addSubMenu() having just appended the item. These fields are what
        // fillFolderSubMenu() reads on opening; a non-empty folderPath is also what marks the item
        // as a folder item. No selection is stored as an empty path, which is turned back into a
        // default File there.
        auto& item = *items.getLast();
        item.folderPath = folder.getFullPathName();
        item.selectedFile = selectedFile.getFullPathName();
        item.param = folderParam;
        item.pathListMode = pathListMode;
        item.folderPaths = paths;
    }

    bool CorvPopupMenu::addFolderTree (const File& rootFolder, const File& currentFile, bool addCurrentEntry,
                                       const File& currentEntryFile, const String& currentEntryText,
                                       int currentEntryId)
    {
        // Must be set before any folder item is added, because addFolderSubMenu() copies the mode
        // into the child menu and the item.
        pathListMode = false;
        items.clear();

        if (pathList == nullptr || nameList == nullptr)
        {
            jassertfalse; // createFileLists() first
            return true;
        }

        pathList->clear();
        nameList->clear();

        const auto currentExists = fileExists (currentFile);
        int counter = 0;

        if (addCurrentEntry)
        {
            if (currentEntryFile.existsAsFile())
            {
                const auto name = getDisplayName (currentEntryFile, true);
                nameList->add (name);
                pathList->add (currentEntryFile.getFullPathName());
                addItem (1, name, true, currentExists && currentFile == currentEntryFile);
                counter = 1;
            }
            else
            {
                // This entry has no file, so it gets a name but no path and counter stays 0. From
                // here on nameList runs one ahead of pathList: the first real file is name 1 but
                // path 0, and gets id 1. currentEntryId should therefore differ from the file ids.
                nameList->add (currentEntryText);
                addItem (currentEntryId, currentEntryText, true, false);
            }

            addSeparator();
        }

        // Sub-folders come before files and are added without looking inside, so empty ones appear
        // too. A folder is ticked when the current file lies anywhere below it, which marks the
        // whole way down to that file.
        for (const auto& subFolder : listSubFolders (rootFolder))
        {
            CorvPopupMenu subMenu;
            subMenu.showExtensions = showExtensions;
            addFolderSubMenu (subFolder.getFileName(), subMenu, subFolder, param,
                              currentExists ? currentFile : File(),
                              currentExists && currentFile.isAChildOf (subFolder), {}, true, {});
        }

        // Fills the lists only; the loop below turns them into items. The current entry's file is
        // left out because it already heads the menu.
        appendMatchingFiles (rootFolder, currentEntryFile);

        // Index 0 of nameList is the current entry when there is one, and its item already exists.
        // With a real file there, counter is 1 and the next file gets id 2, which is path index 1.
        for (int i = addCurrentEntry ? 1 : 0; i < nameList->size(); ++i)
        {
            const auto& entry = (*nameList)[i];
            const auto ticked = currentExists && currentFile.getFileNameWithoutExtension() == entry;
            addItem (counter + 1, entry, true, ticked);

            // Zero-based, one less than the item's id; if several entries are ticked, the last one
            // stands.
            if (ticked)
                currentIndex = counter;

            ++counter;
        }

        return items.isEmpty();
    }

    void CorvPopupMenu::addPathListTree (const File& rootFolder, const StringArray& paths, const File& selectedFile,
                                         bool addCurrentEntry, const String& currentEntryText, int currentEntryId)
    {
        // Set first for the same reason as in addFolderTree(): the folder items added below take
        // their mode from it.
        pathListMode = true;
        items.clear();

        if (pathList == nullptr || nameList == nullptr)
        {
            jassertfalse; // createFileLists() first
            return;
        }

        pathList->clear();
        nameList->clear();

        const auto selectedExists = fileExists (selectedFile);

        if (addCurrentEntry)
        {
            nameList->add (currentEntryText);
            addItem (currentEntryId, currentEntryText, true, false);
            addSeparator();
        }

        const PathListSplit split (rootFolder, paths);

        for (const auto& subFolder : split.subFolders)
        {
            const auto folder = rootFolder.getChildFile (subFolder.name);
            CorvPopupMenu subMenu;
            subMenu.showExtensions = showExtensions;
            addFolderSubMenu (subFolder.name, subMenu, folder, param,
                              selectedExists ? selectedFile : File(),
                              selectedExists && selectedFile.isAChildOf (folder), subFolder.paths, true, {});
        }

        // Ids count direct files alone, so id 1 is pathList[0] whether or not a current entry was
        // added. File names are not put into nameList in this mode, so a chosen id has to be
        // resolved through pathList.
        int itemId = 1;

        for (const auto& path : split.directFiles)
        {
            const File file (path);
            pathList->add (path);
            addItem (itemId++, displayName (nullptr, file, showExtensions, false), true,
                     selectedExists && selectedFile == file);
        }
    }

    //==============================================================================
    void CorvPopupMenu::Window::fillFolderSubMenu (ItemComponent& child)
    {
        // The item must hold a sub-menu, as it is dereferenced unchecked. Clearing it first keeps
        // a reopened folder from showing its entries twice.
        const auto& item = child.item;
        auto& subMenu = *item.subMenu;
        subMenu.clear();

        const File folder (item.folderPath);
        const auto selected = item.selectedFile.isNotEmpty() ? File (item.selectedFile) : File();
        const auto selectedExists = fileExists (selected);

        if (! item.pathListMode)
        {
            for (const auto& subFolder : listSubFolders (folder))
            {
                CorvPopupMenu next;
                next.showExtensions = subMenu.showExtensions;
                subMenu.addFolderSubMenu (subFolder.getFileName(), next, subFolder, item.param, selected,
                                          selectedExists && selected.isAChildOf (subFolder),
                                          item.folderPaths, true, {});
            }

            subMenuPaths.clear();
            subMenuNames.clear();

            // Without a param there are no patterns to match, so the menu shows sub-folders only,
            // and the window's lists are already empty.
            if (item.param == nullptr)
                return;

            const auto* patterns = item.param->getPatterns();
            // Numbering runs on across patterns: if the first pattern finds three files, the
            // second starts at id 4, stored at subMenuPaths[3]. Unlike appendMatchingFiles(), no
            // grouping is applied here.
            int itemId = 1;

            for (int p = 0; p < item.param->getNumPatterns(); ++p)
            {
                for (const auto& file : findMatchingFiles (folder, patterns[p]))
                {
                    const auto name = displayName (item.param, file, subMenu.showExtensions, true);
                    subMenu.addItem (itemId++, name, true, selectedExists && selected == file);
                    subMenuNames.add (name);
                    subMenuPaths.add (file.getFullPathName());
                }
            }

            return;
        }

        // The item's paths are those below this folder, so splitting them against it peels off one
        // more level: /m/a/b/2.x, filed under "a" at the root, now falls under "b".
        const PathListSplit split (folder, item.folderPaths);

        for (const auto& subFolder : split.subFolders)
        {
            const auto subFolderFile = folder.getChildFile (subFolder.name);
            CorvPopupMenu next;
            next.showExtensions = subMenu.showExtensions;
            subMenu.addFolderSubMenu (subFolder.name, next, subFolderFile, item.param, selected,
                                      selectedExists && selected.isAChildOf (subFolderFile),
                                      subFolder.paths, true, {});
        }

        subMenuPaths.clear();
        int itemId = 1;

        // Ids restart at 1 and follow subMenuPaths, not the shared pathList.
        for (const auto& path : split.directFiles)
        {
            const File file (path);
            subMenuPaths.add (path);
            subMenu.addItem (itemId++, displayName (nullptr, file, subMenu.showExtensions, false), true,
                             selectedExists && selected == file);
        }
    }
}
