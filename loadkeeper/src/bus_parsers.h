#pragma once
#include <json/json.h>
#include <string>

// One frame from the router: find the message name, parse, dispatch.
void handle_bus_frame(const std::string &frame);
// The name of a DlmMessage: the text between the first two double quotes
// within the first 1000 bytes; false when there is none.
bool dlm_message_name(const std::string &frame, std::string &name);
void dlm_config_manager_function(const Json::Value &message, const std::string &name);

void dlb_setting_response_json_parser_function(const Json::Value &message);
void dlb_slave_config_response_json_parser_function(const Json::Value &message);
void dlb_slave_cp_information_json_parser_function(const Json::Value &message);
void dlb_instant_current_json_parser_function(const Json::Value &message);
void dlb_slave_group_config_response_json_parser_function(const Json::Value &message);
void dlb_dynamic_supply_current_response_json_parser_function(const Json::Value &message);
void dlb_update_slave_group_json_parser_function(const Json::Value &message);
