#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace identity {

// The name of the ELF section that holds the program's version block.
inline constexpr char VersionSectionName[] = ".versioninfo";

// The contents of the named section of an ELF file (32 or 64 bit, either
// byte order). Nothing when the file is not ELF or has no such section;
// throws platform::OSError when the file cannot be opened or read.
std::optional<QByteArray> readElfSection(const QString &fileName, const QByteArray &sectionName);

} // namespace identity
