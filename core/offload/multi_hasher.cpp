/*
 * Feeds one stream of bytes to several digests in a single pass and gives each result as text.
 * State holds one context per chosen format, and a null pointer means the format was not asked
 * for: update goes by the pointers, finish by the format list. finish also resets each context, so
 * the same hasher can take another stream without new allocations. Nothing is locked, so a hasher
 * serves one caller at a time; the threads update starts are joined before it returns.
 */
#include "core/offload/multi_hasher.h"

#include <openssl/evp.h>
#include <xxhash.h>

#include <array>
#include <new>
#include <thread>
#include <vector>

#include "core/offload/c4_id.h"

namespace vesk::offload {

namespace {

// Two characters per byte, the high half first: 0xa7 gives 'a' and then '7'.
std::string hex_text(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

// Owns one OpenSSL digest context. It cannot be copied, since two owners would free the same
// context twice.
struct EvpContext {
    EVP_MD_CTX* context = nullptr;
    const EVP_MD* algorithm = nullptr;

    explicit EvpContext(const EVP_MD* md) : context(EVP_MD_CTX_new()), algorithm(md) {
        if (!context) throw std::bad_alloc();
        reset();
    }
    EvpContext(const EvpContext&) = delete;
    ~EvpContext() { EVP_MD_CTX_free(context); }
    void reset() {
        if (EVP_DigestInit_ex(context, algorithm, nullptr) != 1) throw std::bad_alloc();
    }
    void update(std::span<const std::byte> bytes) { EVP_DigestUpdate(context, bytes.data(), bytes.size()); }
    // The raw digest; the context is ready for the next stream.
    std::array<unsigned char, EVP_MAX_MD_SIZE> finish(unsigned& length) {
        // The array fits OpenSSL's longest digest; `length` receives how many bytes count, 16 for
        // MD5 or 20 for SHA-1, and the rest stay zero.
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        EVP_DigestFinal_ex(context, digest.data(), &length);
        // A finalized context takes no more data until it is initialized again.
        reset();
        return digest;
    }
};

// Unlike Xxh64State it comes without a reset, because one state type serves both XXH3 widths:
// whoever creates it must call the 64 or 128 bit reset before the first update.
struct Xxh3State {
    XXH3_state_t* state = XXH3_createState();
    Xxh3State() {
        if (!state) throw std::bad_alloc();
    }
    Xxh3State(const Xxh3State&) = delete;
    ~Xxh3State() { XXH3_freeState(state); }
};

struct Xxh64State {
    XXH64_state_t* state = XXH64_createState();
    Xxh64State() {
        if (!state) throw std::bad_alloc();
        XXH64_reset(state, 0);
    }
    Xxh64State(const Xxh64State&) = delete;
    ~Xxh64State() { XXH64_freeState(state); }
};

}  // namespace

struct MultiHasher::State {
    HashFormats formats;
    std::unique_ptr<EvpContext> c4, md5, sha1;
    std::unique_ptr<Xxh3State> xxh128, xxh3;
    std::unique_ptr<Xxh64State> xxh64;

    // `formats` is set before the loop runs over it, and its order is the order of the digests
    // finish returns.
    explicit State(HashFormats chosen) : formats(normalized(std::move(chosen))) {
        for (HashFormat format : formats) {
            switch (format) {
                // A C4 id is a SHA-512 digest in another notation, so this context is a plain
                // SHA-512 one and finish does the conversion.
                case HashFormat::c4: c4 = std::make_unique<EvpContext>(EVP_sha512()); break;
                case HashFormat::md5: md5 = std::make_unique<EvpContext>(EVP_md5()); break;
                case HashFormat::sha1: sha1 = std::make_unique<EvpContext>(EVP_sha1()); break;
                case HashFormat::xxh128:
                    xxh128 = std::make_unique<Xxh3State>();
                    XXH3_128bits_reset(xxh128->state);
                    break;
                case HashFormat::xxh3:
                    xxh3 = std::make_unique<Xxh3State>();
                    XXH3_64bits_reset(xxh3->state);
                    break;
                case HashFormat::xxh64: xxh64 = std::make_unique<Xxh64State>(); break;
            }
        }
    }
};

MultiHasher::MultiHasher(HashFormats formats) : state_(std::make_unique<State>(std::move(formats))) {}
// A moved-from hasher has no State left, so it may only be assigned to or destroyed.
MultiHasher::MultiHasher(MultiHasher&&) noexcept = default;
MultiHasher& MultiHasher::operator=(MultiHasher&&) noexcept = default;
MultiHasher::~MultiHasher() = default;

const HashFormats& MultiHasher::formats() const { return state_->formats; }

void MultiHasher::update(std::span<const std::byte> bytes) {
    State& s = *state_;
    // MD5, SHA-1 and SHA-512 each run at well under a drive's speed; asked for together on a
    // large chunk, all but one of them hash it on threads of their own meanwhile. (Starting a
    // thread costs far less than hashing a megabyte.)
    std::vector<EvpContext*> slow;
    for (EvpContext* context : {s.c4.get(), s.md5.get(), s.sha1.get()})
        if (context) slow.push_back(context);
    // 1 << 20 is 1048576 bytes. With C4, MD5 and SHA-1 chosen, a chunk of that size runs MD5 and
    // SHA-1 on two helpers and C4 on the calling thread; a chunk of half that size runs all three
    // in turn.
    constexpr std::size_t parallel_from = std::size_t{1} << 20;
    if (slow.size() > 1 && bytes.size() >= parallel_from) {
        std::vector<std::thread> helpers;
        // `i` is captured by value because the loop goes on changing it. Each helper touches only
        // its own context, and the bytes are only read, so no lock is needed.
        for (std::size_t i = 1; i < slow.size(); ++i) helpers.emplace_back([&, i] { slow[i]->update(bytes); });
        slow[0]->update(bytes);
        // The helpers use `slow` and the caller's bytes by reference, so they must end before
        // either goes away. Joining also keeps chunks in order, as no context is still busy when
        // the next update comes.
        for (auto& helper : helpers) helper.join();
    } else {
        for (EvpContext* context : slow) context->update(bytes);
    }
    // The xxHash formats run on the calling thread after the slow ones.
    if (s.xxh128) XXH3_128bits_update(s.xxh128->state, bytes.data(), bytes.size());
    if (s.xxh3) XXH3_64bits_update(s.xxh3->state, bytes.data(), bytes.size());
    if (s.xxh64) XXH64_update(s.xxh64->state, bytes.data(), bytes.size());
}

Digests MultiHasher::finish() {
    State& s = *state_;
    Digests digests;
    digests.reserve(s.formats.size());
    for (HashFormat format : s.formats) {
        std::string text;
        unsigned length = 0;
        switch (format) {
            case HashFormat::c4: {
                const auto raw = s.c4->finish(length);
                // A SHA-512 digest is 64 bytes, which is exactly what c4_id_from_sha512 is handed.
                std::array<std::uint8_t, 64> sha512{};
                std::copy_n(raw.begin(), sha512.size(), sha512.begin());
                text = c4_id_from_sha512(sha512);
                break;
            }
            case HashFormat::md5: {
                const auto raw = s.md5->finish(length);
                text = hex_text(raw.data(), length);
                break;
            }
            case HashFormat::sha1: {
                const auto raw = s.sha1->finish(length);
                text = hex_text(raw.data(), length);
                break;
            }
            case HashFormat::xxh128: {
                XXH128_canonical_t canonical;
                // The canonical form fixes the byte order as big-endian, so the text is the same
                // on every machine: 16 bytes, 32 hex digits.
                XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(s.xxh128->state));
                text = hex_text(canonical.digest, sizeof canonical.digest);
                // Taking an xxHash digest leaves the state as it was, so without this reset the
                // next stream would continue the present one.
                XXH3_128bits_reset(s.xxh128->state);
                break;
            }
            case HashFormat::xxh3: {
                // XXH3's 64 bit result has the same type as XXH64's and shares its canonical form:
                // 8 bytes, 16 hex digits.
                XXH64_canonical_t canonical;
                XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(s.xxh3->state));
                text = hex_text(canonical.digest, sizeof canonical.digest);
                XXH3_64bits_reset(s.xxh3->state);
                break;
            }
            case HashFormat::xxh64: {
                XXH64_canonical_t canonical;
                XXH64_canonicalFromHash(&canonical, XXH64_digest(s.xxh64->state));
                text = hex_text(canonical.digest, sizeof canonical.digest);
                // Seed 0, as in Xxh64State's constructor; another seed here would give later
                // streams different hashes from the first.
                XXH64_reset(s.xxh64->state, 0);
                break;
            }
        }
        digests.push_back({format, std::move(text)});
    }
    return digests;
}

// Builds a hasher for this one call, so bytes that arrive in pieces are better fed to a
// MultiHasher kept by the caller.
Digests hash_bytes(const HashFormats& formats, std::string_view bytes) {
    MultiHasher hasher(formats);
    hasher.update(bytes);
    return hasher.finish();
}

}  // namespace vesk::offload
