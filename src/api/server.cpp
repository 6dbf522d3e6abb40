/*
 * Server holds the store reference, the options and the run state that Mount's routes share, each
 * route calling a member handler on this object. The monitor state is replaced as a whole
 * immutable snapshot behind an atomic shared_ptr. The setup issues are a vector behind setupMu_,
 * and the extension-contact time is an atomic of Unix seconds.
 */
#include "api/server.h"

#include <algorithm>
#include <chrono>

namespace kelvo::api {

Server::Server(store::Store& store, Options options) : store_(store), opts_(std::move(options)) {
  // Publishing "starting" here means Monitor() has a state to return before any SetMonitor.
  mon_.store(std::make_shared<const MonitorState>(MonitorState{"starting", nullptr}));
}

std::unique_ptr<Server> Server::New(store::Store& store, Options options) {
  // The constructor is private, so std::make_unique cannot reach it; New calls new itself.
  return std::unique_ptr<Server>(new Server(store, std::move(options)));
}

void Server::Mount(http::Router& router) {
  auto route = [this](http::Response (Server::*handler)(http::Request&)) {
    // The lambda captures this, so every route calls into this object.
    return [this, handler](http::Request& r) { return (this->*handler)(r); };
  };
  // Routes that decode a JSON body answer an oversized one themselves, as
  // they answer any other bad body.
  auto withBody = [&](std::string_view method, std::string_view pattern, http::Handler h) {
    router.handle(method, pattern, std::move(h), http::kDefaultBodyLimit, http::Oversized::ToHandler);
  };
  router.handle("GET", "/api/health", route(&Server::health));
  router.handle("GET", "/api/dashboard", route(&Server::dashboard));
  router.handle("GET", "/api/catalog", route(&Server::catalog));
  router.handle("DELETE", "/api/setup-issues/database_recovered", route(&Server::dismissDatabaseRecovered));
  router.handle("GET", "/api/goals", route(&Server::listGoals));
  withBody("POST", "/api/goals", route(&Server::addGoal));
  withBody("PUT", "/api/goals/order", route(&Server::reorderGoals));
  withBody("PUT", "/api/goals/{id}", route(&Server::updateGoal));
  router.handle("DELETE", "/api/goals/{id}", route(&Server::deleteGoal));
}

void Server::SetMonitor(std::string name, std::shared_ptr<monitor::Sampler> sampler) {
  if (name.empty()) name = "unknown";
  // Readers still holding the previous snapshot keep it alive; they never see a half-written
  // state.
  mon_.store(std::make_shared<const MonitorState>(MonitorState{std::move(name), std::move(sampler)}));
}

void Server::ReportSetupIssue(std::string_view issue) {
  std::lock_guard lock(setupMu_);
  // The linear search keeps first-reported order; reporting an issue again changes nothing.
  if (std::find(setupIssues_.begin(), setupIssues_.end(), issue) == setupIssues_.end())
    setupIssues_.emplace_back(issue);
}

void Server::ClearSetupIssue(std::string_view issue) {
  std::lock_guard lock(setupMu_);
  // Removes every equal entry; clearing an absent issue does nothing.
  std::erase(setupIssues_, issue);
}

std::vector<std::string> Server::SetupIssues() const {
  std::lock_guard lock(setupMu_);
  // Returns a copy made under the lock, so callers read it without holding setupMu_.
  return setupIssues_;
}

Result<> Server::LoadExtensionSeen() {
  auto at = store_.GetExtensionSeenAt();
  // On a read error the stored time keeps its value, 0 at start.
  if (!at) return fail(std::move(at.error()));
  extensionSeenAt_.store(*at);
  return {};
}

void Server::BumpExtensionSeen() { extensionSeenAt_.store(store::unixSeconds(std::chrono::system_clock::now())); }

}  // namespace kelvo::api
