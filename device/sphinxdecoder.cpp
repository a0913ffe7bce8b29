// The dictation module: the one place that calls PocketSphinx.

#include "sphinxdecoder.h"

#include <mutex>
#include <type_traits>

#include <pocketsphinx.h>

namespace {

// PocketSphinx keeps its log file process-wide and swaps it on every set-up and tear-down, so
// two decoders made or freed at once (a dictation started while a dropped one still loads)
// corrupt each other's files. One at a time.
std::mutex &decoderLifecycle()
{
    // Never destroyed: a dropped decoder may still be loading as the process ends.
    static auto *mutex = new std::mutex;
    return *mutex;
}

class PocketSphinxDecoder final : public SphinxDecoder
{
public:
    PocketSphinxDecoder(const char *acousticModel, const char *languageModel, const char *dictionary)
    {
        const std::lock_guard lock(decoderLifecycle());
        // The app writes no log; PocketSphinx would otherwise chat on stderr.
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel, "-lm", languageModel, "-dict",
                               dictionary, "-logfn", "/dev/null", nullptr);
        if (m_config)
            m_decoder = ps_init(m_config);
    }
    ~PocketSphinxDecoder() override
    {
        const std::lock_guard lock(decoderLifecycle());
        if (m_decoder)
            ps_free(m_decoder);
        if (m_config)
            cmd_ln_free_r(m_config);
    }
    PocketSphinxDecoder(const PocketSphinxDecoder &) = delete;
    PocketSphinxDecoder &operator=(const PocketSphinxDecoder &) = delete;

    [[nodiscard]] bool loaded() const { return m_decoder != nullptr; }

    void startUtterance() override { ps_start_utt(m_decoder); }
    void endUtterance() override { ps_end_utt(m_decoder); }
    void process(const std::int16_t *samples, std::size_t count) override
    {
        ps_process_raw(m_decoder, samples, count, FALSE, FALSE);
    }
    bool inSpeech() override { return ps_get_in_speech(m_decoder); }
    std::string hypothesis() override
    {
        int32 score = 0;
        const char *text = ps_get_hyp(m_decoder, &score);
        return text ? std::string(text) : std::string();
    }

private:
    cmd_ln_t *m_config = nullptr;
    ps_decoder_t *m_decoder = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) SphinxDecoder *
brotela_sphinx_decoder_open(const char *acousticModel, const char *languageModel, const char *dictionary)
{
    auto *decoder = new PocketSphinxDecoder(acousticModel, languageModel, dictionary);
    if (decoder->loaded())
        return decoder;
    delete decoder;
    return nullptr;
}

static_assert(std::is_same_v<decltype(brotela_sphinx_decoder_open), SphinxDecoderOpen>);
