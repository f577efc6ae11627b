/*
 * Keeps the pixel effects in one constant table, searched by enum value or by word; callers get
 * views into that table, which they must not free.
 */
#include "effects.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>

namespace pipeline {

namespace {

using namespace Qt::Literals::StringLiterals;

// The macro only marks the names for translation, so the English text stays here. A further row
// needs the array's count raised too.
const std::array<PixelEffect, 2> Effects = {{
    {Effect::Simple, QT_TRANSLATE_NOOP("SettingsPanel", "Simple"), "simple"_L1, "pixelize"_L1},
    {Effect::Quadtree, QT_TRANSLATE_NOOP("SettingsPanel", "Quadtree"), "quadtree"_L1,
     "fx_quadtree"_L1},
}};

} // namespace

std::span<const PixelEffect> pixelEffects()
{
    return Effects;
}

const PixelEffect &pixelEffect(Effect effect)
{
    const auto found = std::find_if(Effects.begin(), Effects.end(),
                                    [effect](const auto &entry) { return entry.effect == effect; });
    // Each Effect value needs a row in the table; builds without assertions do not check this.
    Q_ASSERT(found != Effects.end());
    return *found;
}

const PixelEffect *findPixelEffect(QStringView word)
{
    const auto found = std::find_if(Effects.begin(), Effects.end(), [word](const auto &entry) {
        return word.compare(entry.word, Qt::CaseInsensitive) == 0;
    });
    return found == Effects.end() ? nullptr : &*found;
}

QStringList pixelEffectWords()
{
    QStringList words;
    for (const PixelEffect &entry : Effects)
        words << entry.word;
    return words;
}

} // namespace pipeline
