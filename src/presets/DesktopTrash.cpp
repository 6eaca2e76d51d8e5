// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/DesktopTrash.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** Creates folder and any missing parents, private to the user as the trash must be. */
    bool makePrivateFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return true;

        const auto parent = folder.getParentDirectory();

        if (parent != folder && ! parent.isDirectory() && ! parent.createDirectory())
            return false;

        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
    }

    /** Creates the entry file only if no file of that name exists (so two programs trashing a
        file of the same name at once never share an entry) and writes text into it. */
    enum class Claim
    {
        written,
        taken,
        failed
    };

    Claim claimEntry (const juce::File& entry, const juce::String& text)
    {
        const auto descriptor = ::open (entry.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (descriptor < 0)
            return errno == EEXIST ? Claim::taken : Claim::failed;

        const auto bytes = text.toStdString();
        const auto written = ::write (descriptor, bytes.data(), bytes.size());
        const auto closed = ::close (descriptor) == 0;

        if (written != static_cast<ssize_t> (bytes.size()) || ! closed)
        {
            entry.deleteFile();
            return Claim::failed;
        }

        return Claim::written;
    }

    /** Name.ext for number 1, then Name.2.ext, Name.3.ext ... */
    juce::String numberedName (const juce::File& file, int number)
    {
        if (number == 1)
            return file.getFileName();

        return file.getFileNameWithoutExtension() + "." + juce::String (number) + file.getFileExtension();
    }
} // namespace

juce::File DesktopTrash::getHomeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::String DesktopTrash::encodePath (const juce::String& path)
{
    juce::String encoded;
    const auto* bytes = path.toRawUTF8();

    for (size_t i = 0; bytes[i] != 0; ++i)
    {
        const auto byte = static_cast<unsigned char> (bytes[i]);

        if (juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (byte)) && byte < 0x80)
            encoded << static_cast<char> (byte);
        else if (byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/')
            encoded << static_cast<char> (byte);
        else
            encoded << "%" << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}

juce::String DesktopTrash::formatDeletionDate (juce::Time time)
{
    return time.formatted ("%Y-%m-%dT%H:%M:%S");
}

bool DesktopTrash::moveToTrash (const juce::File& file, juce::File* trashedAs)
{
    if (! file.existsAsFile())
        return false;

    const auto trash = getHomeTrash();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    if (! makePrivateFolder (trash) || ! makePrivateFolder (files) || ! makePrivateFolder (info))
        return false;

    const auto entryText = "[Trash Info]\nPath=" + encodePath (file.getFullPathName())
                           + "\nDeletionDate=" + formatDeletionDate (juce::Time::getCurrentTime()) + "\n";

    // The entry claims the name first; the file follows under the same name.
    for (int number = 1; number < 10000; ++number)
    {
        const auto name = numberedName (file, number);
        const auto entry = info.getChildFile (name + ".trashinfo");
        const auto target = files.getChildFile (name);

        if (target.exists())
            continue;

        const auto claim = claimEntry (entry, entryText);

        if (claim == Claim::taken)
            continue;

        if (claim == Claim::failed)
            return false;

        // A rename within one file system; across file systems the move copies and deletes.
        if (! file.moveFileTo (target))
        {
            entry.deleteFile();
            return false;
        }

        if (trashedAs != nullptr)
            *trashedAs = target;

        return true;
    }

    return false;
}
