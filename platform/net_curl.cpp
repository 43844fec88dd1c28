/*
 * Fetches a small body with libcurl and opens addresses through Qt's desktop services;
 * HttpReadFile uses one easy handle per call, Collect appends each chunk to the block and stops
 * past the cap, and only a completed 2xx transfer returns the body.
 */
#include <curl/curl.h>

#include <QDesktopServices>
#include <QUrl>
#include <memory>

#include "platform/net.h"

namespace {

constexpr std::size_t kMaxBody = 64 * 1024;

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<ByteBlock*>(user);
    const std::size_t n = size * count;
    // Returning fewer bytes than offered makes libcurl fail the transfer, so the caller gets an
    // empty block.
    if (body->size() + n > kMaxBody) return 0;  // too large for a version text: abort the read
    body->insert(body->end(), data, data + n);
    return n;
}

}  // namespace

ByteBlock HttpReadFile(const QString& url, int timeoutMs) {
    // The static initialiser runs global setup once; if it fails, every call returns empty.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) return {};
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return {};
    const QByteArray address = url.toUtf8();
    ByteBlock body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl.get()) != CURLE_OK) return {};
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return {};
    return body;
}

bool OpenUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }
