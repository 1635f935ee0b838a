/* SHA-256 and HMAC-SHA-256, for the join proof: a client shows that it
 * knows the secret by keying a hash of the server's challenge with it, so
 * the secret itself never crosses the network. */
#ifndef NET_HMAC_H
#define NET_HMAC_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <span>

/* A SHA-256 digest. */
using sha256_digest = std::array<uint8_t, 32>;

/* The SHA-256 digest of data. Never fails. */
sha256_digest sha256(std::span<const uint8_t> data);

/* HMAC-SHA-256 of message under key (any length). Never fails. */
sha256_digest hmac_sha256(std::span<const uint8_t> key, std::span<const uint8_t> message);

/* Whether a and b hold the same bytes, in time that does not depend on where they differ. */
bool same_digest(const sha256_digest& a, const sha256_digest& b);

#endif
