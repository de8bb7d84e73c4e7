// The control endpoint's request log shows what the app sent, without its passwords.
#include "FleetServerFixture.h"

namespace fleet::test {
namespace {

// Posts five bodies to app endpoints and reads them back through /control/log, where password
// values must come out as three stars and the rest of each body unchanged. The fixture is built
// with the control endpoint switched on, because the log is read over HTTP. A last look at the
// in-process log shows that masking is applied when the log is served, not when a request is
// stored.
class RequestLogMaskTest : public FleetServerTest {
protected:
    // Static because it supplies the base class argument, before this object's own part exists.
    static ServerOptions withControl() {
        ServerOptions o;
        o.control = true;
        return o;
    }
    RequestLogMaskTest() : FleetServerTest(withControl()) {}
};

TEST_F(RequestLogMaskTest, PasswordsReadAsStarsAndEverythingElseAsSent) {
    const struct {
        const char* what;
        const char* endpoint;
        std::string body;
        const char* expected;  // the logged body; nullptr: the body byte for byte
    } cases[] = {
        {"the login", "applogin", R"({"account":"driver1","password":"s3cret-1"})",
         R"({"account":"driver1","password":"***"})"},
        {"any field named like a password, at any depth", "postsynchrodata",
         R"([{"user":{"fPassWord":"s3cret-2","newPwd":"s3cret-3","passwd":"s3cret-4"},"fid":1}])",
         R"([{"user":{"fPassWord":"***","newPwd":"***","passwd":"***"},"fid":1}])"},
        {"rows as JSON text inside the JSON", "postsynchrodata",
         R"([{"tablename":"users","tabledata":"[{\"faccount\":\"d1\",\"fpassword\":\"s3cret-5\"}]"}])",
         R"([{"tablename":"users","tabledata":"[{\"faccount\":\"d1\",\"fpassword\":\"***\"}]"}])"},
        {"no password: unchanged, spacing and all", "setUserToken",
         R"({ "faccount" : "driver1", "ftoken" : "t", "type" : 1 })", nullptr},
        {"not JSON", "getOdometerAndHour", "101", nullptr},
    };
    auto c = client();
    // Sent one after another, so log entry i belongs to case i.
    for (const auto& k : cases) c.post(ApiClient::app(k.endpoint), k.body);
    const Json log = c.get("/control/log").json();
    ASSERT_EQ(log.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(log[i]["body"], cases[i].expected ? std::string(cases[i].expected) : cases[i].body);
    }
    // The secrets share this prefix, so one search also catches a leak outside the body field.
    EXPECT_EQ(log.dump().find("s3cret"), std::string::npos);
    // The in-process log, which tests read, keeps the bodies as they arrived.
    EXPECT_EQ(server().log().entries()[0].body, cases[0].body);
}

}  // namespace
}  // namespace fleet::test
