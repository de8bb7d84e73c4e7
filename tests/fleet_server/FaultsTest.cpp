// Scripted faults: each mode as a client sees it, how they are used up, and the
// certificate refusals.
#include "FleetServerFixture.h"

namespace fleet::test {
namespace {

// Starts from a single vehicle row, so a count of 1 means that an upload changed nothing.
// t_message gets no rows and serves as the untouched neighbour in the table data test.
class FaultsTest : public FleetServerTest {
protected:
    void SetUp() override {
        FleetServerTest::SetUp();
        model().upsertRow("vehicle", completeRow("vehicle", {{"vehicleid", 101}, {"qorguid", "v-101"}}));
    }
    Reply download(ApiClient& c) {
        // The order of the tables matters: the reply has one record per requested table in the
        // same order, vehicle at index 0 and t_message at 1.
        return c.postGzipMarked(ApiClient::app("getsynchrodata5"), downloadRequest({{"vehicle", ""}, {"t_message", ""}}));
    }
    Reply syncDate(ApiClient& c) { return c.get(ApiClient::app("getsyncdate")); }
};

TEST_F(FaultsTest, StatusFaultsAreUsedUpOneRequestEachThenServiceResumes) {
    // The last argument is the number of requests the fault serves: two calls get 503 and the
    // third gets the normal date. Left out, as below, it is one.
    server().faults().script("getsyncdate", Fault::httpStatus(503), 2);
    auto c = client();
    EXPECT_EQ(syncDate(c).status, 503);
    EXPECT_EQ(syncDate(c).status, 503);
    EXPECT_EQ(syncDate(c).body, "\"2024-05-20 09:00:00\"");
    // Another endpoint is not touched by them.
    server().faults().script("getsyncdate", Fault::httpStatus(500));
    EXPECT_EQ(c.get(ApiClient::app("getappconfig")).status, 200);
    // The call to getappconfig did not use up the fault waiting for getsyncdate.
    EXPECT_EQ(server().faults().pending("getsyncdate"), 1u);

    const auto logged = server().log().forEndpoint("getsyncdate");
    // Faulted requests are logged like the others, with the fault's name and the status sent; a
    // normally served one has an empty fault name.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].fault, "status");
    EXPECT_EQ(logged[0].status, 503);
    EXPECT_EQ(logged[2].fault, "");
    EXPECT_EQ(logged[2].status, 200);
}

TEST_F(FaultsTest, AFaultForAnyEndpointTakesTheNextRequestAfterTheEndpointsOwn) {
    // The fault for any endpoint is scripted first on purpose: getappconfig still answers 404 from
    // its own fault before 500 from this one, so the order of scripting does not decide between
    // them.
    server().faults().script("*", Fault::httpStatus(500));
    server().faults().script("getappconfig", Fault::httpStatus(404));
    auto c = client();
    EXPECT_EQ(c.get(ApiClient::app("getappconfig")).status, 404);
    EXPECT_EQ(c.get(ApiClient::app("getappconfig")).status, 500);
    EXPECT_EQ(c.get(ApiClient::app("getappconfig")).status, 200);
}

TEST_F(FaultsTest, FaultsThatStopTheRequestLeaveTheModelAlone) {
    const std::string body =
        Json{{"tablename", "vehicle"},
             {"tabledata", Json::array({completeRow("vehicle", {{"vehicleid", 102}, {"qorguid", "v-102"}})}).dump()}}
            .dump();
    // Two faults on one endpoint queue up and are served in the order scripted: first the 500,
    // then the drop.
    server().faults().script("postsynchrodata", Fault::httpStatus(500));
    server().faults().script("postsynchrodata", Fault::drop());
    auto c = client();
    EXPECT_EQ(c.post(ApiClient::app("postsynchrodata"), body).status, 500);
    const Reply dropped = c.post(ApiClient::app("postsynchrodata"), body);
    EXPECT_FALSE(dropped.ok());
    // Still the one row from SetUp: neither failed upload of vehicle 102 was applied.
    EXPECT_EQ(model().rowCount("vehicle"), 1u);

    const auto logged = server().log().forEndpoint("postsynchrodata");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].fault, "drop");
    // Status 0 means that no reply went out, while finished shows that the server is done with the
    // request.
    EXPECT_EQ(logged[1].status, 0);
    EXPECT_TRUE(logged[1].finished);
    // The same body goes through once the faults are used up, which shows that the faults and not
    // the data stopped it.
    EXPECT_EQ(c.post(ApiClient::app("postsynchrodata"), body).body, "true");
    EXPECT_EQ(model().rowCount("vehicle"), 2u);
}

TEST_F(FaultsTest, DroppedAndCutConnectionsFailOverTlsAndPlainHttp) {
    for (const bool https : {true, false}) {
        ServerOptions options;
        options.https = https;
        // Each pass needs a server of its own, because the scheme is set by the options given at
        // construction. Despite its name, this one speaks TLS in the first pass.
        FleetServer plain(options);
        plain.start();
        ApiClient c(plain);
        plain.faults().script("getsyncdate", Fault::drop());
        plain.faults().script("getsyncdate", Fault::truncatedBody());
        const Reply dropped = c.get(ApiClient::app("getsyncdate"));
        const Reply cut = c.get(ApiClient::app("getsyncdate"));
        EXPECT_FALSE(dropped.ok()) << "https " << https;
        EXPECT_FALSE(cut.ok()) << "https " << https;
        // The same client gets through on its third call, so a broken connection does not spoil
        // the client object.
        EXPECT_TRUE(c.get(ApiClient::app("getsyncdate")).ok()) << "https " << https;
        plain.stop();
    }
}

TEST_F(FaultsTest, ADelayPastTheClientsTimeOutStillServesTheRequest) {
    // The client gives up after 250 ms while the server holds the reply for 1000 ms.
    server().faults().script("getsyncdate", Fault::delayed(std::chrono::milliseconds(1000)));
    ApiClient impatient(server(), std::chrono::milliseconds(250));
    EXPECT_EQ(impatient.get(ApiClient::app("getsyncdate")).error, httplib::Error::Read);
    // The client is back well before the server has finished, so the log must be waited for;
    // reading it at once would race with the delayed request.
    ASSERT_TRUE(server().log().waitFor("getsyncdate", 1, std::chrono::seconds(10)));
    EXPECT_EQ(server().log().forEndpoint("getsyncdate")[0].status, 200);
    EXPECT_EQ(server().log().forEndpoint("getsyncdate")[0].fault, "delay");
}

TEST_F(FaultsTest, StoppingTheServerCutsADelayShort) {
    server().faults().script("getsyncdate", Fault::delayed(std::chrono::hours(1)));
    // The request blocks for as long as the delay lasts, so it runs on its own thread while the
    // test stops the server.
    std::thread waiting([&] {
        ApiClient c(server(), std::chrono::seconds(30));
        c.get(ApiClient::app("getsyncdate"));
    });
    // Polls up to 2000 times at 5 ms, about 10 seconds, until the request is logged. Stopping
    // earlier could miss the delay altogether.
    for (int i = 0; i < 2000 && server().log().size() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server().log().size(), 1u);
    const auto before = std::chrono::steady_clock::now();
    server().stop();
    waiting.join();
    // The limit lies below the client's 30 second timeout, so a join that ended only because the
    // client gave up would fail. TearDown stops the server again, so stop() must bear a second
    // call.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
}

TEST_F(FaultsTest, ReplyTextFaults) {
    auto c = client();
    // Scripts one fault and spends it on the very next request, so no fault is left over for the
    // following check.
    const auto reply = [&](const Fault& f) {
        server().faults().script("getappconfig", f);
        return c.get(ApiClient::app("getappconfig"));
    };
    const Reply malformed = reply(Fault::malformedJson());
    EXPECT_EQ(malformed.status, 200);
    EXPECT_THROW(malformed.json(), Json::exception);
    // The body starts like an object but does not parse, so looking at the first character is not
    // enough to spot it.
    EXPECT_EQ(malformed.body.front(), '{');

    for (const char* text : {"2", "3", "[]", "{\"safetyIncidentUrl\":1}"}) {
        const Reply r = reply(Fault::body(text));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, text);
    }
    const Reply empty = reply(Fault::emptyBody());
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
    EXPECT_EQ(empty.header("Content-Length"), "0");
}

TEST_F(FaultsTest, GzipFaults) {
    auto c = client();
    // The intact reply is the yardstick for the rest. This works because the model and the clock
    // stand still, so repeated downloads give the same bytes.
    const std::string intact = download(c).body;
    const std::string plain = gzipDecompress(intact);
    ASSERT_TRUE(parseJson(plain).is_array());
    const auto faulted = [&](const Fault& f) {
        server().faults().script("getsynchrodata5", f);
        return download(c);
    };

    const Reply corrupt = faulted(Fault::corruptGzip());
    // Same length and same first 10 bytes, the size of the fixed gzip header: the damage shows
    // only when the data is unpacked.
    EXPECT_EQ(corrupt.body.size(), intact.size());
    EXPECT_EQ(corrupt.body.substr(0, 10), intact.substr(0, 10));  // a gzip header still leads
    EXPECT_THROW(gzipDecompress(corrupt.body), std::runtime_error);

    const Reply truncated = faulted(Fault::truncatedGzip());
    EXPECT_EQ(truncated.status, 200);
    EXPECT_EQ(truncated.body, intact.substr(0, intact.size() / 2));
    EXPECT_THROW(gzipDecompress(truncated.body), std::runtime_error);

    const Reply uncompressed = faulted(Fault::plainBody());
    EXPECT_EQ(uncompressed.body, plain);
    EXPECT_THROW(gzipDecompress(uncompressed.body), std::runtime_error);

    // Marked as encoded: a client that decodes on its own and then gunzips decodes twice.
    const Reply marked = faulted(Fault::gzipHeader());
    EXPECT_EQ(marked.header("Content-Encoding"), "gzip");
    EXPECT_EQ(gzipDecompress(marked.body), plain);

    const Reply malformed = faulted(Fault::malformedJson());
    // The exception type matters: Json::exception means that unpacking worked and the text inside
    // was bad, whereas damaged gzip throws std::runtime_error.
    EXPECT_THROW(malformed.gunzippedJson(), Json::exception);

    const Reply topLevelEmpty = faulted(Fault::body("[]"));
    // A scripted body is still gzipped on this endpoint, but the empty body below is truly zero
    // bytes long.
    EXPECT_EQ(gzipDecompress(topLevelEmpty.body), "[]");
    EXPECT_EQ(faulted(Fault::emptyBody()).body, "");
}

TEST_F(FaultsTest, TableDataFaultsReplaceOneTablesRowsOnly) {
    auto c = client();
    for (const char* text : {"3", "", "[{\"broken\":"}) {
        server().faults().script("getsynchrodata5", Fault::tableData("vehicle", text));
        const Json records = download(c).gunzippedJson();
        ASSERT_EQ(records.size(), 2u);
        // The text is put in as it stands, even when it is not valid JSON. The outer array still
        // parses, because tabledata is only a string to it.
        EXPECT_EQ(records[0]["tabledata"], text);
        EXPECT_EQ(records[1]["tabledata"], "[]");
    }
    // With the faults spent, the vehicle row from SetUp is served again.
    EXPECT_EQ(parseJson(download(c).gunzippedJson()[0]["tabledata"].get<std::string>()).size(), 1u);
}

TEST_F(FaultsTest, CertificateFaultsAreRefusedByAClientThatTrustsOnlyTheTestCa) {
    for (const auto fault : {CertificateFault::Untrusted, CertificateFault::WrongHost, CertificateFault::Expired}) {
        server().faults().scriptCertificate(fault);
        auto c = client();
        const Reply refused = syncDate(c);
        EXPECT_EQ(refused.error, httplib::Error::SSLServerVerification) << certificateFaultName(fault);
        // A certificate fault is used up by one handshake, so a new client, which has to connect
        // anew, gets the good certificate.
        auto again = client();
        EXPECT_EQ(syncDate(again).status, 200) << certificateFaultName(fault);
    }
    EXPECT_EQ(server().faults().certificateFaultsServed(), 3);
    // No request got through the refused handshakes.
    EXPECT_EQ(server().log().forEndpoint("getsyncdate").size(), 3u);
}

TEST_F(FaultsTest, FaultNamesRoundTripForTheControlEndpoint) {
    // The kinds are listed by hand, so a new one has to be added here to be covered.
    for (auto kind : {Fault::Kind::Status, Fault::Kind::Drop, Fault::Kind::Delay, Fault::Kind::TruncatedBody,
                      Fault::Kind::MalformedJson, Fault::Kind::CorruptGzip, Fault::Kind::TruncatedGzip,
                      Fault::Kind::PlainBody, Fault::Kind::GzipHeader, Fault::Kind::Body, Fault::Kind::EmptyBody,
                      Fault::Kind::TableData})
        EXPECT_EQ(faultKindFromName(faultKindName(kind)), kind);
    EXPECT_FALSE(faultKindFromName("explode"));
}

}  // namespace
}  // namespace fleet::test
