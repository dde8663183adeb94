#include "../src/mailer.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace vantle::server {
namespace {

namespace fs = std::filesystem;

class Outbox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        m_folder = fs::temp_directory_path() / ("vantle-outbox-" + std::to_string(std::random_device{}()));
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        if (fs::exists(m_folder)) {
            for (const auto& entry : fs::directory_iterator(m_folder)) {
                out.push_back(entry.path());
            }
        }
        std::ranges::sort(out);
        return out;
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
};

TEST_F(Outbox, EachMessageIsOneCompleteRfc5322FileWithAUniqueName) {
    OutboxTransport outbox(m_folder, "Vantle <no-reply@vantle.test>");
    ASSERT_TRUE(outbox.deliver({"ann@example.com", "Your Vantle code", "Your code is 123456.\nIt expires."}));
    ASSERT_TRUE(outbox.deliver({"bob@example.com", "Your Vantle code", "Second"}));
    const auto written = files();
    ASSERT_EQ(written.size(), 2U); // no temporary file is left behind
    for (const auto& path : written) {
        EXPECT_EQ(path.extension(), ".eml");
        EXPECT_FALSE(path.filename().string().starts_with("."));
    }

    // Two messages in the same millisecond share the time stamp, so the names don't tell their order.
    const bool ann_first = read(written[0]).find("To: ann@example.com\r\n") != std::string::npos;
    const auto& ann = ann_first ? written[0] : written[1];
    const auto& bob = ann_first ? written[1] : written[0];
    const auto text = read(ann);
    const auto split = text.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    const auto headers = text.substr(0, split + 2);
    for (const std::string_view line : {"From: Vantle <no-reply@vantle.test>\r\n", "To: ann@example.com\r\n",
                                        "Subject: Your Vantle code\r\n", "MIME-Version: 1.0\r\n",
                                        "Content-Type: text/plain; charset=utf-8\r\n"}) {
        EXPECT_NE(headers.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(headers.find("Date: ") != std::string::npos &&
                headers.find(" +0000\r\n") != std::string::npos);
    EXPECT_NE(headers.find("Message-ID: <"), std::string::npos);
    EXPECT_NE(headers.find("@vantle.test>\r\n"), std::string::npos);
    // Every line ends in CRLF, the body's bare line feeds included.
    EXPECT_EQ(text.substr(split + 4), "Your code is 123456.\r\nIt expires.\r\n");
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ASSERT_EQ(text[at - 1], '\r') << "bare line feed at " << at;
    }
    EXPECT_NE(read(bob).find("To: bob@example.com\r\n"), std::string::npos);
}

TEST_F(Outbox, DateAndEncodedSubjectFollowTheMailFormat) {
    const auto date = std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours{15} +
                      std::chrono::minutes{19} + std::chrono::seconds{48};
    EXPECT_EQ(mail_date(date), "Tue, 15 Dec 2026 15:19:48 +0000");
    const auto text =
        format_message({"ann@example.com", "Code für Jürgen", "x"}, "a@b.test", date, "<id@b.test>");
    ASSERT_TRUE(text.has_value());
    // "Code für Jürgen" in UTF-8, base64.
    EXPECT_NE(text->find("Subject: =?UTF-8?B?Q29kZSBmw7xyIErDvHJnZW4=?=\r\n"), std::string::npos) << *text;
}

TEST_F(Outbox, HeaderInjectionIsRefusedAndNothingIsWritten) {
    OutboxTransport outbox(m_folder, "no-reply@vantle.test");
    EXPECT_FALSE(outbox.deliver({"ann@example.com\r\nBcc: eve@example.com", "Hi", "x"}));
    EXPECT_FALSE(outbox.deliver({"ann@example.com", "Hi\r\nBcc: eve@example.com", "x"}));
    EXPECT_FALSE(outbox.deliver({"not an address", "Hi", "x"}));
    EXPECT_TRUE(files().empty());
}

TEST_F(Outbox, MailerDeliversEverythingQueuedBeforeItStops) {
    {
        Mailer mailer(std::make_unique<OutboxTransport>(m_folder, "no-reply@vantle.test"));
        for (int i = 0; i < 5; ++i) {
            mailer.send({"user" + std::to_string(i) + "@example.com", "Hi", "Body"});
        }
    }
    EXPECT_EQ(files().size(), 5U);
}

} // namespace
} // namespace vantle::server
