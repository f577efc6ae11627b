#pragma once

#include <QByteArray>
#include <QString>

// Writes a minimal 64-bit little-endian ELF file whose section table holds
// the given section (and the section-name table), so readers of sections
// can be tested on files built to order.
bool writeElfWithSection(const QString &fileName, const QByteArray &sectionName,
                         const QByteArray &contents);
