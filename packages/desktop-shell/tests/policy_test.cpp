#include "policy.hpp"
#include "server_address.hpp"

#include <gtest/gtest.h>

using namespace vantle::shell;

TEST(NavigationPolicy, OnlyOurOriginIsShown) {
    struct Case {
        const char* uri;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"app://vantle/index.html", NavigationVerdict::Allow},
        {"app://vantle/index.html?view=today#x", NavigationVerdict::Allow},
        {"app://vantle", NavigationVerdict::Allow},
        {"about:blank", NavigationVerdict::Allow},
        // Look-alike hosts and other schemes of ours are not our origin.
        {"app://vantle.evil.example/index.html", NavigationVerdict::Refuse},
        {"app://vantlex/", NavigationVerdict::Refuse},
        {"app://other/index.html", NavigationVerdict::Refuse},
        {"file:///etc/passwd", NavigationVerdict::Refuse},
        {"javascript:alert(1)", NavigationVerdict::Refuse},
        {"data:text/html,<p>x</p>", NavigationVerdict::Refuse},
        {"ftp://example.org/", NavigationVerdict::Refuse},
        {"https://example.org/", NavigationVerdict::OpenExternal},
        {"HTTP://example.org/", NavigationVerdict::OpenExternal},
        {"mailto:someone@example.org", NavigationVerdict::OpenExternal},
        {"tel:+441234567", NavigationVerdict::OpenExternal},
        {"http:example.org", NavigationVerdict::Refuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_navigation(c.uri), c.verdict) << c.uri;
    }
}

TEST(BundlePath, MapsRequestsInsideTheBundleOnly) {
    EXPECT_EQ(bundle_path_for("/"), "/index.html");
    EXPECT_EQ(bundle_path_for(""), "/index.html");
    EXPECT_EQ(bundle_path_for("/assets/index-abc.js"), "/assets/index-abc.js");
    EXPECT_EQ(bundle_path_for("/sounds/"), "/sounds/index.html");
    EXPECT_EQ(bundle_path_for("/../secret"), std::nullopt);
    EXPECT_EQ(bundle_path_for("/assets/../../x"), std::nullopt);
    EXPECT_EQ(bundle_path_for("/a/.."), std::nullopt);
    EXPECT_EQ(bundle_path_for("/a\\b"), std::nullopt);
    EXPECT_EQ(bundle_path_for("relative"), std::nullopt);
    // A name that merely contains dots is fine.
    EXPECT_EQ(bundle_path_for("/a..b.js"), "/a..b.js");
}

TEST(MimeType, ByExtension) {
    EXPECT_EQ(mime_type_for("/index.html"), "text/html");
    EXPECT_EQ(mime_type_for("/assets/app.js"), "text/javascript");
    EXPECT_EQ(mime_type_for("/assets/app.css"), "text/css");
    EXPECT_EQ(mime_type_for("/fonts/geist.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for("/sounds/done.ogg"), "audio/ogg");
    EXPECT_EQ(mime_type_for("/unknown.bin"), "application/octet-stream");
}

TEST(ContentSecurityPolicy, BlocksInlineScriptAndConnectsOnlyToTheAccountServer) {
    const std::string csp = content_security_policy("https://tasks.example.org:8443");
    // No script-src: scripts fall back to default-src 'self', so inline scripts are refused.
    EXPECT_EQ(csp.find("script-src"), std::string::npos);
    EXPECT_NE(csp.find("default-src 'self'"), std::string::npos);
    EXPECT_NE(csp.find("style-src 'self' 'unsafe-inline'"), std::string::npos);
    EXPECT_NE(csp.find("img-src 'self' data: blob: http: https:"), std::string::npos);
    // Connections: the page itself and the one server, no scheme-wide source.
    const auto connect = csp.substr(csp.find("connect-src"));
    EXPECT_EQ(connect, "connect-src 'self' ipc: http://ipc.localhost https://tasks.example.org:8443");
    EXPECT_EQ(content_security_policy(std::nullopt).substr(csp.find("connect-src")),
              "connect-src 'self' ipc: http://ipc.localhost");
    // The build's release feed is the one other origin, named once when it is the server's.
    const auto with_feed =
        content_security_policy("https://tasks.example.org", "https://releases.example.org");
    EXPECT_EQ(with_feed.substr(with_feed.find("connect-src")),
              "connect-src 'self' ipc: http://ipc.localhost https://tasks.example.org "
              "https://releases.example.org");
    const auto same = content_security_policy("https://tasks.example.org", "https://tasks.example.org");
    EXPECT_EQ(same.substr(same.find("connect-src")),
              "connect-src 'self' ipc: http://ipc.localhost https://tasks.example.org");
}
