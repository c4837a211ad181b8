#include "data/key_derivation.h"

#include "core/error.h"
#include "core/secure_memory.h"

#include <argon2.h>
#include <openssl/evp.h>

#include <atomic>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korimo {
namespace {

// Read by derivations on any thread; a test sets it once, before any.
std::atomic<std::uint32_t> memoryKiB{kPassphraseCost.memoryKiB};
std::atomic<std::uint32_t> passes{kPassphraseCost.passes};
std::atomic<std::uint32_t> lanes{kPassphraseCost.lanes};

// Argon2's blocks hold what the passphrase became on its way to the key: in a secret's pages, not
// in the heap that a core file or a child's copy of the process would show. libargon2 zeroes them
// itself before it hands them back (its FLAG_clear_internal_memory, on unless a program turns it
// off); the pages are zeroed once more as they go.
int allocateBlocks(std::uint8_t** memory, std::size_t size)
{
    *memory = static_cast<std::uint8_t*>(allocateSecretPages(size));
    return *memory != nullptr ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void releaseBlocks(std::uint8_t* memory, std::size_t size)
{
    releaseSecretPages(memory, size);
}

// The hash functions leave what they computed last, the key among it, in the stack memory they
// used: below the caller's frame, where no destructor reaches. It is overwritten here, before the
// key's caller goes on, so that the key stays in the one place it was derived into.
[[gnu::noinline]] void clearStackBelow()
{
    unsigned char scratch[64 * 1024];
    ::explicit_bzero(scratch, sizeof(scratch));
    // The compiler must not drop the array as unused.
    asm volatile("" : : "r"(scratch) : "memory");
}

#if defined(__x86_64__)
// Compiled for AVX alone, and called only where the processor has it.
__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}
#endif

} // namespace

void clearUpperVectorHalves()
{
#if defined(__x86_64__)
    static const bool hasAvx = __builtin_cpu_supports("avx") != 0;
    if (hasAvx)
        zeroUpper();
#endif
}

Argon2Cost passphraseCost()
{
    return {memoryKiB, passes, lanes};
}

void setPassphraseCost(const Argon2Cost& cost)
{
    memoryKiB = cost.memoryKiB;
    passes = cost.passes;
    lanes = cost.lanes;
}

void deriveArgon2id(const Secret& passphrase, const unsigned char* salt, std::size_t saltSize, const Argon2Cost& cost,
                    unsigned char* out, std::size_t outSize)
{
    argon2_context context{};
    context.out = out;
    context.outlen = static_cast<std::uint32_t>(outSize);
    // Only read: without ARGON2_FLAG_CLEAR_PASSWORD the function leaves the passphrase as it is,
    // for the engine's derivation to be tried next with a file keyed before; the secret zeroes it
    // when it goes.
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(passphrase.data()));
    context.pwdlen = static_cast<std::uint32_t>(passphrase.size());
    context.salt = const_cast<unsigned char*>(salt);
    context.saltlen = static_cast<std::uint32_t>(saltSize);
    context.t_cost = cost.passes;
    context.m_cost = cost.memoryKiB;
    context.lanes = cost.lanes;
    context.threads = cost.lanes;
    context.version = ARGON2_VERSION_13;
    context.allocate_cbk = allocateBlocks;
    context.free_cbk = releaseBlocks;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, Argon2_id);
    clearStackBelow();
    if (result != ARGON2_OK)
        throw Error(
            QStringLiteral("无法由密码生成密钥。\n原因：%1").arg(QString::fromUtf8(argon2_error_message(result))));
}

void deriveEngineKey(const Secret& passphrase, const unsigned char* salt, std::size_t saltSize, unsigned char* out,
                     std::size_t outSize)
{
    clearUpperVectorHalves();
    if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()), salt, static_cast<int>(saltSize),
                               kEngineRounds, static_cast<int>(outSize), out)
        != 1) {
        clearStackBelow();
        throw Error(QStringLiteral("无法由密码生成密钥"));
    }
    clearStackBelow();
}

} // namespace korimo
