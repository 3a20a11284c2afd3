-- Several servers share one database and keep its players in memory: every committed write of
-- a player tells them which one, on the channel "zumi_players" (a notification goes out at
-- commit, in commit order, and never for a rolled-back write). A write of every player at once
-- (a period's end) sets zumi.bulk for its transaction and says "all" instead of a million ids.
-- Each row counts its writes in "version", so a server can tell whether its copy is the latest.
-- A period's end, which every server does to its own copies in the same way, leaves the
-- versions as they are.
-- PostgreSQL's own: LISTEN/NOTIFY and PL/pgSQL triggers.
ALTER TABLE players ADD COLUMN version BIGINT NOT NULL DEFAULT 0;

CREATE FUNCTION zumi_player_version() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(current_setting('zumi.bulk', true), '') <> 'on' THEN
    NEW.version := OLD.version + 1;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER players_version BEFORE UPDATE ON players
  FOR EACH ROW EXECUTE FUNCTION zumi_player_version();

CREATE FUNCTION zumi_player_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(current_setting('zumi.bulk', true), '') <> 'on' THEN
    PERFORM pg_notify('zumi_players', NEW.id::text);
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER players_changed AFTER INSERT OR UPDATE ON players
  FOR EACH ROW EXECUTE FUNCTION zumi_player_changed();

-- Servers sharing the database give new players ids from blocks of their own: one value of the
-- sequence is the start of a block of 1000 (PostgresStore::ReserveIds).
ALTER SEQUENCE players_ids INCREMENT BY 1000;

-- A player's update over a version that is no longer stored fails with this: another server
-- wrote the player since the version the update was decided on (PlayerChangedElsewhere).
CREATE FUNCTION zumi_changed_elsewhere(player BIGINT) RETURNS INTEGER LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'zumi-player-changed:%', player USING ERRCODE = 'ZU001';
END
$$;
