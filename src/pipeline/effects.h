#pragma once

#include <QLatin1StringView>
#include <QStringList>
#include <QStringView>

#include <span>

namespace pipeline {

enum class Effect
{
    Simple,
    Quadtree
};

// What a picture gets when nothing says otherwise.
inline constexpr Effect DefaultEffect = Effect::Simple;
inline constexpr int DefaultScale = 5;

// A pixel effect, as the user and the tool know it.
struct PixelEffect
{
    Effect effect;
    const char *name;              // as the window shows it, in English: its form translates it
    QLatin1StringView word;        // as the command line takes it and {effect} gives it
    QLatin1StringView toolCommand; // the tool's command that does it
};

// Every effect, in the order the window lists them; Simple first.
std::span<const PixelEffect> pixelEffects();
const PixelEffect &pixelEffect(Effect effect);
// The effect `word` names, in either case ("quadtree", "Simple"); none for
// anything else.
const PixelEffect *findPixelEffect(QStringView word);
// Their words, in that order: "simple", "quadtree".
QStringList pixelEffectWords();

} // namespace pipeline
