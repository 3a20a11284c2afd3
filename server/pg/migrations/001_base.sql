-- The rating server's tables, as the SQLite store keeps them (its schema version 2): the
-- players, their open run credits, the winners and their claims, the finished periods with
-- their final top ten, the question lists and the small named values.
-- Plain SQL only: sequences for the ids (a player's id is the rules' own, or the sequence's next
-- one free), BYTEA for what a player typed (any byte, NUL included).
CREATE SEQUENCE players_ids;
CREATE TABLE players(
  id BIGINT PRIMARY KEY DEFAULT nextval('players_ids'),
  guid TEXT NOT NULL UNIQUE,
  name BYTEA NOT NULL,
  score BIGINT NOT NULL,
  scored_at BIGINT NOT NULL,
  attempts INTEGER NOT NULL,
  attempts_stamp BIGINT NOT NULL,
  ad_attempts INTEGER NOT NULL,
  ad_day BIGINT NOT NULL,
  ad_credits INTEGER NOT NULL,
  created_at BIGINT NOT NULL);

-- A player's credits in their order (position 0 is the oldest).
CREATE TABLE run_credits(
  player_id BIGINT NOT NULL,
  position INTEGER NOT NULL,
  started_at BIGINT NOT NULL,
  fixed_points BIGINT,
  PRIMARY KEY(player_id, position));
CREATE INDEX run_credits_by_start ON run_credits(started_at);

CREATE SEQUENCE winners_ids;
CREATE TABLE winners(
  id BIGINT PRIMARY KEY DEFAULT nextval('winners_ids'),
  period BIGINT NOT NULL,
  player_id BIGINT NOT NULL,
  guid TEXT NOT NULL,
  score BIGINT NOT NULL,
  decided_at BIGINT NOT NULL,
  claimed_at BIGINT,
  claim_name BYTEA,
  claim_city BYTEA,
  claim_number BYTEA);
CREATE INDEX winners_by_guid ON winners(guid);

CREATE SEQUENCE periods_ids;
CREATE TABLE periods(
  id BIGINT PRIMARY KEY DEFAULT nextval('periods_ids'),
  started_at BIGINT NOT NULL,
  ended_at BIGINT NOT NULL,
  players BIGINT NOT NULL);
CREATE TABLE period_places(
  period_id BIGINT NOT NULL REFERENCES periods(id),
  place INTEGER NOT NULL,
  player_id BIGINT NOT NULL,
  guid TEXT NOT NULL,
  name BYTEA NOT NULL,
  score BIGINT NOT NULL,
  PRIMARY KEY(period_id, place));

CREATE TABLE questions(
  version INTEGER PRIMARY KEY,
  plain TEXT NOT NULL,
  published_at BIGINT NOT NULL);

CREATE TABLE meta(
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);

-- Counts the writes of the operator's values, question lists and period ends, so every server
-- on the database can tell that something changed since it last looked.
CREATE TABLE changes(
  id INTEGER PRIMARY KEY,
  version BIGINT NOT NULL);
INSERT INTO changes(id, version) VALUES (1, 0);
