// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/**
    The desktop's trash as file managers keep it (the freedesktop.org trash layout): a trashed
    file goes into the trash's "files" folder, and an entry of the same name plus ".trashinfo" in
    its "info" folder records where it came from and when, so that a file manager can put it back.

    JUCE's File::moveToTrash moves the file but writes no entry, which leaves it unrestorable.
*/
namespace DesktopTrash
{
    /** The user's own trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that variable is
        unset or not an absolute path. */
    juce::File getHomeTrash();

    /** Moves file (not a folder) into the user's trash and writes its entry. A name already in
        the trash gets a number ("Name.2.ext", "Name.3.ext" ...). When the file cannot be moved,
        no entry is left behind and the file stays where it was. Returns whether it was trashed;
        trashedAs, if given, receives its new place. */
    bool moveToTrash (const juce::File& file, juce::File* trashedAs = nullptr);

    /** A path written as the entry's Path= value: every byte but letters, digits, "-_.~" and
        "/" as %XX, in UTF-8. */
    juce::String encodePath (const juce::String& path);

    /** The entry's DeletionDate= value for a time: local time as YYYY-MM-DDThh:mm:ss. */
    juce::String formatDeletionDate (juce::Time time);
} // namespace DesktopTrash
