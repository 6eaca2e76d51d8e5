// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's trash: a trashed file lands in files/ with an entry in info/ that a file manager
// restores it from, names already in the trash get numbers, and XDG_DATA_HOME moves the trash.
#include "helpers/ScopedTemporaryHome.h"
#include "presets/DesktopTrash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace
{
    /** The entry's lines as key=value pairs (the first line is the group header). */
    juce::StringPairArray entryValues (const juce::File& entry, juce::String& header)
    {
        juce::StringPairArray values;
        const auto lines = juce::StringArray::fromLines (entry.loadFileAsString().trimEnd());
        header = lines[0];

        for (int i = 1; i < lines.size(); ++i)
            values.set (lines[i].upToFirstOccurrenceOf ("=", false, false), lines[i].fromFirstOccurrenceOf ("=", false, false));

        return values;
    }

    /** The %XX escapes undone (bytes taken as UTF-8). */
    juce::String decodePath (const juce::String& encoded)
    {
        juce::MemoryOutputStream bytes;

        for (int i = 0; i < encoded.length(); ++i)
        {
            if (encoded[i] == '%' && i + 2 < encoded.length())
            {
                bytes.writeByte (static_cast<char> (encoded.substring (i + 1, i + 3).getHexValue32()));
                i += 2;
            }
            else
            {
                bytes.writeByte (static_cast<char> (encoded[i]));
            }
        }

        return bytes.toUTF8();
    }
} // namespace

TEST (DesktopTrash, TrashedFilesGetAnEntryThatLeadsBackToThem)
{
    ScopedTemporaryHome home;
    const auto trash = home.getFolder().getChildFile (".local/share/Trash");
    ASSERT_EQ (DesktopTrash::getHomeTrash(), trash);

    // Plain, spaced, accented and percent names, and a second file of a name already trashed.
    const juce::StringArray names { "Plain.rcp", "Two words & more.rcp", juce::String::fromUTF8 ("Caf\xc3\xa9 #1 100%.rcp"), "Plain.rcp" };
    const juce::StringArray trashedNames { "Plain.rcp", "Two words & more.rcp", juce::String::fromUTF8 ("Caf\xc3\xa9 #1 100%.rcp"), "Plain.2.rcp" };

    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto original = home.getFolder().getChildFile ("Presets/Sub folder").getChildFile (names[i]);
        original.getParentDirectory().createDirectory();
        ASSERT_TRUE (original.replaceWithText ("preset " + juce::String (i)));

        const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1.0);
        juce::File trashedAs;
        ASSERT_TRUE (DesktopTrash::moveToTrash (original, &trashedAs));
        const auto after = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.0);

        EXPECT_FALSE (original.exists());
        EXPECT_EQ (trashedAs, trash.getChildFile ("files").getChildFile (trashedNames[i]));
        EXPECT_EQ (trashedAs.loadFileAsString(), "preset " + juce::String (i));

        const auto entry = trash.getChildFile ("info").getChildFile (trashedNames[i] + ".trashinfo");
        ASSERT_TRUE (entry.existsAsFile());
        juce::String header;
        const auto values = entryValues (entry, header);
        EXPECT_EQ (header, "[Trash Info]");
        EXPECT_EQ (values.size(), 2);

        // Path= is the whole original path, escaped: no space, '#', '%' or byte above 127 raw.
        const auto path = values["Path"];
        EXPECT_EQ (decodePath (path), original.getFullPathName());
        EXPECT_TRUE (path.startsWithChar ('/'));
        EXPECT_FALSE (path.containsAnyOf (" #&") || ! path.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~/%")) << path;

        // DeletionDate= is local time, YYYY-MM-DDThh:mm:ss, and now.
        const auto date = values["DeletionDate"];
        ASSERT_EQ (date.length(), 19) << date;
        EXPECT_EQ (date[10], 'T');
        const juce::Time stamped (date.substring (0, 4).getIntValue(), date.substring (5, 7).getIntValue() - 1, date.substring (8, 10).getIntValue(), date.substring (11, 13).getIntValue(), date.substring (14, 16).getIntValue(), date.substring (17, 19).getIntValue(), 0, true);
        EXPECT_GE (stamped, before - juce::RelativeTime::seconds (1.0)) << date;
        EXPECT_LE (stamped, after) << date;
    }

    // The trash is private to the user.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (trash.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}

TEST (DesktopTrash, FollowsXdgDataHomeAndRefusesWhatItCannotTrash)
{
    ScopedTemporaryHome home;
    const auto dataHome = home.getFolder().getChildFile ("data");
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (DesktopTrash::getHomeTrash(), dataHome.getChildFile ("Trash"));

    const auto file = home.getFolder().getChildFile ("a.rcp");
    ASSERT_TRUE (file.replaceWithText ("a"));
    EXPECT_TRUE (DesktopTrash::moveToTrash (file));
    EXPECT_TRUE (dataHome.getChildFile ("Trash/files/a.rcp").existsAsFile());
    EXPECT_TRUE (dataHome.getChildFile ("Trash/info/a.rcp.trashinfo").existsAsFile());

    // A relative XDG_DATA_HOME is ignored, as the desktop's rules say.
    setenv ("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ (DesktopTrash::getHomeTrash(), home.getFolder().getChildFile (".local/share/Trash"));
    unsetenv ("XDG_DATA_HOME");

    // Nothing to trash, or a folder: refused, and no entry is left behind.
    const auto folder = home.getFolder().getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (DesktopTrash::moveToTrash (home.getFolder().getChildFile ("missing.rcp")));
    EXPECT_FALSE (DesktopTrash::moveToTrash (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (home.getFolder().getChildFile (".local/share/Trash/info").getNumberOfChildFiles (juce::File::findFiles), 0);
}
