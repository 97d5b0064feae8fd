/*
 * Decides whether a certificate names a given host. Cert_CheckHost takes names out of the
 * certificate, NameText turns each into a string or rejects it, and Net_HostnameMatch compares it
 * with the host, literally or with one star in the first label. Every result is one of the
 * CERT_HOST codes, and nothing is kept between calls.
 */
#include "Files/Networking/WebSocket/CertCheckHost.h"

#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <strings.h>

namespace {

bool IsIpLiteral(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; the parsed address itself
    // is not used.
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool EqualIgnoringCase(const char* a, const char* b, size_t length) { return strncasecmp(a, b, length) == 0; }

// The pattern's and host's text with one trailing dot dropped.
std::string WithoutTrailingDot(const char* text) {
    // "example.com." and "example.com" become equal; a lone "." becomes empty, which the matcher
    // refuses.
    std::string out(text);
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

// An ASN.1 name as text; false when a NUL hides inside it.
bool NameText(const ASN1_STRING* name, std::string* out) {
    const unsigned char* data = ASN1_STRING_get0_data(name);
    const int length = ASN1_STRING_length(name);
    if (data == nullptr || length < 0) return false;
    // "a.com", a NUL and ".b.com" have length 12 but strlen 5, so the name is refused instead of
    // being compared as "a.com".
    if (std::strlen(reinterpret_cast<const char*>(data)) != static_cast<size_t>(length)) return false;
    out->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return true;
}

}  // namespace

bool Net_HostnameMatch(const char* patternText, const char* hostText) {
    if (patternText == nullptr || hostText == nullptr || *patternText == '\0' || *hostText == '\0') return false;
    const std::string pattern = WithoutTrailingDot(patternText);
    const std::string host = WithoutTrailingDot(hostText);
    if (pattern.empty() || host.empty()) return false;
    const size_t star = pattern.find('*');
    const size_t patternDot = pattern.find('.');
    // The second dot is what demands three labels: "*.com" has one dot, so its star is compared as
    // a plain character.
    const bool wildcard = star != std::string::npos && !IsIpLiteral(host) && patternDot != std::string::npos &&
                          pattern.find('.', patternDot + 1) != std::string::npos &&
                          !EqualIgnoringCase(pattern.c_str(), "xn--", 4);
    // The sizes must agree first, since the comparison covers just the host's length.
    if (!wildcard)
        return pattern.size() == host.size() && EqualIgnoringCase(pattern.c_str(), host.c_str(), host.size());
    const size_t hostDot = host.find('.');
    if (hostDot == std::string::npos) return false;
    // From the first dot on both must be the same; a '*' there is literal.
    if (pattern.size() - patternDot != host.size() - hostDot ||
        !EqualIgnoringCase(pattern.c_str() + patternDot, host.c_str() + hostDot, host.size() - hostDot))
        return false;
    // No star in the first label: it compares literally.
    if (star > patternDot) return hostDot == patternDot && EqualIgnoringCase(pattern.c_str(), host.c_str(), hostDot);
    // The first label: the star stands for one or more characters.
    if (hostDot < patternDot) return false;
    // For "a*z.example.com" and "abcz.example.com", star is 1, patternDot 3 and hostDot 4, so
    // suffix is 1: "a" is compared at the front, "z" at host index 3, and the star covers "bc".
    const size_t suffix = patternDot - star - 1;
    return EqualIgnoringCase(pattern.c_str(), host.c_str(), star) &&
           EqualIgnoringCase(pattern.c_str() + star + 1, host.c_str() + hostDot - suffix, suffix);
}

int Cert_CheckHost(const char* host, x509_st* certificate) {
    if (host == nullptr || certificate == nullptr) return CERT_HOST_NO_NAME;
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (names != nullptr) {
        // Starting from no match means an extension without DNS entries ends here and does not
        // fall back to the common name.
        int result = CERT_HOST_NO_MATCH;
        // The first match or malformed name ends the search, so the order of the entries can
        // decide the result.
        for (int i = 0; i < sk_GENERAL_NAME_num(names) && result == CERT_HOST_NO_MATCH; ++i) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
            if (name->type != GEN_DNS) continue;
            std::string text;
            if (!NameText(name->d.dNSName, &text))
                result = CERT_HOST_MALFORMED;
            else if (Net_HostnameMatch(text.c_str(), host))
                result = CERT_HOST_MATCH;
        }
        // The decoded list belongs to this function, whereas the subject name below stays part of
        // the certificate and is not freed.
        GENERAL_NAMES_free(names);
        return result;
    }
    X509_NAME* subject = X509_get_subject_name(certificate);
    const int at = subject == nullptr ? -1 : X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0) return CERT_HOST_NO_NAME;
    std::string text;
    if (!NameText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)), &text)) return CERT_HOST_MALFORMED;
    return Net_HostnameMatch(text.c_str(), host) ? CERT_HOST_MATCH : CERT_HOST_NO_MATCH;
}
