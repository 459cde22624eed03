#pragma once
// INI files as the settings of the system use them: a "[section]" line, then
// one "key=value" line per key. Sections and keys are found without regard to
// case, and section names without their outer blanks; every write reaches the disk at once (there is no cache and no separate
// save step); comments, unknown lines and the order of sections and keys are
// kept. Text is Windows-1252; a file that starts with a UTF-8 or UTF-16 byte
// order mark is read and written in that form, and a file that must hold a
// character Windows-1252 lacks is rewritten as UTF-8 with a byte order mark so
// that nothing is lost.
//
// Values are read trimmed, and a value written between matching quotes loses
// them, as the system's INI files always behaved; a value whose form would
// not survive that (leading or trailing blanks, or quoted itself) is written
// between double quotes so that it reads back exactly.

#include "platform/error/Q11Error.h"

#include <QString>
#include <QStringList>


namespace ini {

// A write that could not be done: the file could not be written, or a
// section, key or value that an INI line cannot hold.
class IniError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

class IniFile
{
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return m_fileName; }

    // Reads give the default when the file, the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal integers, or hexadecimal written "0x" or "$"; the default for anything else.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any integer other than 0 is true; the default for a value that is not an integer.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Writes create the file and the section when missing. Raise IniError
    // when the file cannot be written, or for a section holding "]" or a line
    // break, a key that is empty, holds "=" or a line break or starts with
    // "[" or ";", or a value holding a line break.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" or "0"

    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const; // its keys in file order
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

private:
    QString m_fileName;
};

} // namespace ini
