#pragma once
// A stand-in for the earlier product's account service: HTTPS on a free loopback port with the
// stand-in fleet server's certificates, the service's five paths under "/api" (the version
// check under "/update/api"), a log address and files for the skin archives. It answers
// {"status": "0", "msg": ""}, keeps a log of the requests it received and can be told to fail
// the next requests in several ways.
#include <openssl/ssl.h>

#include <httplib.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fleet-server/Certificates.h"

namespace earlier_fixture {

class AccountService {
public:
    // What the next request gets instead of the plain success.
    enum class Fault {
        HttpError,  // 500 with a text body
        NoStatus,   // 200 with a JSON object without "status"
        NotJson,    // 200 with a body that is no JSON
        Refused,    // 200 with "status" "1" and a reason
        Slow,       // the success, after slowSeconds
    };

    // One request as the service received it.
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> fields;  // text fields of the form
        std::string fileField, fileName, fileContent;  // the multipart file part, if any
    };

    AccountService() {
        certificates_ = fleet::CertificateSet::shared();
        server_ = std::make_unique<httplib::SSLServer>([this](SSL_CTX& ctx) {
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
            return SSL_CTX_use_certificate(&ctx, certificates_->certificate(fleet::CertificateFault::None)) == 1 &&
                   SSL_CTX_use_PrivateKey(&ctx, certificates_->serverKey()) == 1;
        });
        if (!server_->is_valid()) throw std::runtime_error("the account service's TLS context failed");
        for (const char* path : {"/api/public/send_code.json", "/api/public/login.json", "/update/api/public/login.json",
                                 "/api/user/heartbeat.json", "/api/user/data_bak.json"})
            server_->Post(path, [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_->Get("/api/log", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_->Get("/files/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::lock_guard lock(mutex_);
            const auto found = files_.find(req.matches[1]);
            if (found == files_.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
            } else {
                res.set_content(found->second, "application/octet-stream");
            }
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the account service cannot listen");
        server_->set_idle_interval(0, 100000);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~AccountService() {
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string accountBase() const { return origin() + "/api"; }
    std::string updateBase() const { return origin() + "/update/api"; }
    std::string fileUrl(const std::string& name) const { return origin() + "/files/" + name; }
    std::string caFile() const { return certificates_->caCertPath().string(); }

    void fail(Fault fault) {
        std::lock_guard lock(mutex_);
        faults_.push_back(fault);
    }
    void setSlowSeconds(double seconds) { slowSeconds_ = seconds; }
    void serveFile(const std::string& name, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        files_[name] = bytes;
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return log_.size();
    }

private:
    void record(const httplib::Request& req) {
        Request r;
        r.method = req.method;
        r.path = req.path;
        if (req.is_multipart_form_data()) {
            for (const auto& [name, part] : req.files) {
                if (part.filename.empty()) {
                    r.fields[name] = part.content;
                } else {
                    r.fileField = name;
                    r.fileName = part.filename;
                    r.fileContent = part.content;
                }
            }
        } else {
            httplib::Params params;
            httplib::detail::parse_query_text(req.body, params);
            for (const auto& [name, value] : params) r.fields[name] = value;
        }
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(r));
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        record(req);
        std::optional<Fault> fault;
        {
            std::lock_guard lock(mutex_);
            if (!faults_.empty()) {
                fault = faults_.front();
                faults_.pop_front();
            }
        }
        if (fault == Fault::Slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(slowSeconds_ * 1000)));
        if (fault == Fault::HttpError) {
            res.status = 500;
            res.set_content("server error", "text/plain");
        } else if (fault == Fault::NoStatus) {
            res.set_content(R"({"msg":"no status here"})", "application/json");
        } else if (fault == Fault::NotJson) {
            res.set_content("<html>busy</html>", "text/html");
        } else if (fault == Fault::Refused) {
            res.set_content(R"({"status":"1","msg":"token expired"})", "application/json");
        } else {
            res.set_content(R"({"status":"0","msg":""})", "application/json");
        }
    }

    std::shared_ptr<const fleet::CertificateSet> certificates_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<Fault> faults_;
    std::vector<Request> log_;
    std::map<std::string, std::string> files_;
    double slowSeconds_ = 2;
};

}  // namespace earlier_fixture
