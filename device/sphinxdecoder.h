#pragma once

// One PocketSphinx decoder behind a plain interface. PocketSphinx and what it links (BLAS,
// LAPACK, the Fortran run-time) live in a module of their own, opened the first time a farmer
// dictates: linked into the app, they would be loaded and relocated at every start, before the
// first frame, for a feature most starts never use. Nothing of Qt crosses this line.

#include <cstddef>
#include <cstdint>
#include <string>

class SphinxDecoder
{
public:
    virtual ~SphinxDecoder() = default;

    virtual void startUtterance() = 0;
    virtual void endUtterance() = 0;
    // 16 kHz mono signed 16-bit samples.
    virtual void process(const std::int16_t *samples, std::size_t count) = 0;
    // Whether the decoder hears speech in what it was given last.
    [[nodiscard]] virtual bool inSpeech() = 0;
    // The words recognised so far in this utterance, in UTF-8; empty when none.
    [[nodiscard]] virtual std::string hypothesis() = 0;
};

// The module's one entry: a decoder for the given acoustic model, language model and
// dictionary (local paths), or null when they cannot be loaded. The caller deletes it.
using SphinxDecoderOpen = SphinxDecoder *(const char *acousticModel, const char *languageModel, const char *dictionary);
inline constexpr char sphinxDecoderOpenName[] = "brotela_sphinx_decoder_open";
