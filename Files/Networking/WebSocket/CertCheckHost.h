#pragma once
// Whether a server's certificate names the host a secure connection was
// made to. The rules are our own rather than X509_check_host's: a wildcard
// stands for one or more characters of the first label only, needs a
// pattern of at least three labels, and never applies to IP literals or to
// internationalised ("xn--") patterns.
struct x509_st;

// True when the certificate name `pattern` names `host`.
bool Net_HostnameMatch(const char* pattern, const char* host);

constexpr int CERT_HOST_MATCH = 0;
constexpr int CERT_HOST_NO_MATCH = 1;
constexpr int CERT_HOST_MALFORMED = 3;  // a name with a NUL inside it
constexpr int CERT_HOST_NO_NAME = 4;    // no name at all, or no host or certificate
// With a subjectAltName extension only its DNS entries count; without one,
// the subject's first common name.
int Cert_CheckHost(const char* host, struct x509_st* certificate);
