/*
 * Checks the JSON for projects and sections, applies it to a record and saves that through the
 * repositories. Each function works on the caller's connection and opens no transaction, so a
 * caller that needs the lookup and the write to hold together has to supply one. The patches read
 * the stored record first, change the given fields and write the record back. Problems leave as
 * exceptions, so a returned record has been handed to the repository.
 */
#include "data/project_ops.hpp"

#include "data/fields.hpp"
#include "data/now.hpp"
#include "data/project_repository.hpp"
#include "data/route_support.hpp"
#include "tokens.hpp"
#include "vantle/rules/validate.hpp"

namespace vantle::server::project_ops {
namespace {

constexpr const char* kDefaultColor = "#9aa3a8";

} // namespace

ProjectRecord create(Connection& c, const std::string& owner, const nlohmann::json& body) {
    Fields f(body);
    auto name = f.text("name");
    // The name is read without not_null so that a null and a missing key can get different
    // messages.
    if (!name.is_set()) {
        f.fail("name", name.present ? "must be a string" : "project name is required");
    }
    auto color = f.not_null("color", f.text("color"), "a string");
    auto description = f.not_null("description", f.text("description"), "a string");
    auto favorite = f.not_null("isFavorite", f.boolean("isFavorite"), "true or false");
    auto icon = f.text("icon");
    // Must come before the first get() or value_or() below, which count on the fields having
    // passed.
    f.check();

    ProjectRecord p;
    p.id = new_uuid();
    p.name = checked_field("name", vantle::rules::project_name(name.get()));
    // Null was refused above, so these defaults stand only for keys that were left out.
    p.color = color.value.value_or(kDefaultColor);
    p.description = description.value.value_or("");
    p.is_favorite = favorite.value.value_or(false);
    if (icon.is_set()) {
        // Called for its check alone: the icon is stored as sent, while the name above is stored
        // as the rule returns it.
        checked_field("icon", vantle::rules::project_icon(icon.get()));
        p.icon = icon.value;
    }
    project_repository::insert(c, owner, p);
    return p;
}

ProjectRecord patch(Connection& c, const std::string& owner, const std::string& id,
                    const nlohmann::json& body) {
    auto found = project_repository::find(c, owner, id);
    if (!found) {
        not_found("Project");
    }
    ProjectRecord p = std::move(*found);

    Fields f(body);
    auto name = f.not_null("name", f.text("name"), "a string");
    auto color = f.not_null("color", f.text("color"), "a string");
    auto description = f.not_null("description", f.text("description"), "a string");
    auto favorite = f.not_null("isFavorite", f.boolean("isFavorite"), "true or false");
    auto archived = f.not_null("archived", f.boolean("archived"), "true or false");
    auto icon = f.text("icon");
    f.check();

    // For the Inbox, sending a name is refused even if it equals the present one, while archived
    // set to false passes. With both a name and archived true, the error is put on the name.
    if (p.is_inbox && (name.present || archived.value.value_or(false))) {
        fail_field(name.present ? "name" : "archived", "the Inbox can't be renamed or archived");
    }
    if (name.is_set()) {
        p.name = checked_field("name", vantle::rules::project_name(name.get()));
    }
    if (color.is_set()) {
        p.color = color.get();
    }
    if (description.is_set()) {
        p.description = description.get();
    }
    if (favorite.is_set()) {
        p.is_favorite = favorite.get();
    }
    if (archived.is_set()) {
        p.archived = archived.get();
    }
    // Tests present instead of is_set because a null icon is a valid request to remove the icon;
    // only an actual value goes through the icon rule.
    if (icon.present) {
        if (icon.value) {
            checked_field("icon", vantle::rules::project_icon(icon.get()));
        }
        p.icon = icon.value;
    }
    project_repository::update(c, owner, p);
    return p;
}

void remove(Connection& c, const std::string& owner, const std::string& id) {
    auto found = project_repository::find(c, owner, id);
    if (!found) {
        not_found("Project");
    }
    // The record is loaded before deleting because the Inbox is known by its stored flag, not by
    // its id or name.
    if (found->is_inbox) {
        throw ApiException(api_error::bad_request("the Inbox can't be deleted"));
    }
    project_repository::remove(c, owner, id);
}

SectionRecord create_section(Connection& c, const std::string& owner, const std::string& project_id,
                             const nlohmann::json& body) {
    // The lookup is by owner, so a section can't be added to someone else's project. It precedes
    // the body checks, so an unknown project is reported before a bad name.
    if (!project_repository::find(c, owner, project_id)) {
        not_found("Project");
    }
    Fields f(body);
    auto name = f.text("name");
    if (!name.is_set()) {
        f.fail("name", name.present ? "must be a string" : "section name is required");
    }
    f.check();
    SectionRecord s;
    s.id = new_uuid();
    s.project_id = project_id;
    s.name = checked_field("name", vantle::rules::section_name(name.get()));
    // The position comes from the project's existing sections; one sent in the body isn't read
    // here.
    s.position = section_repository::next_position(c, owner, project_id);
    section_repository::insert(c, owner, s);
    return s;
}

SectionRecord patch_section(Connection& c, const std::string& owner, const std::string& id,
                            const nlohmann::json& body) {
    auto found = section_repository::find(c, owner, id);
    if (!found) {
        not_found("Section");
    }
    // The project stays as stored: only name and position are read from the body, so a section
    // can't be moved to another project this way.
    SectionRecord s = std::move(*found);
    Fields f(body);
    auto name = f.not_null("name", f.text("name"), "a string");
    auto position = f.not_null("position", f.number("position"), "a number");
    f.check();
    if (name.is_set()) {
        s.name = checked_field("name", vantle::rules::section_name(name.get()));
    }
    if (position.is_set()) {
        // Taken as sent, without comparing it with the positions of other sections.
        s.position = position.get();
    }
    section_repository::update(c, owner, s);
    return s;
}

} // namespace vantle::server::project_ops
